#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "engine/chunk_map.h"
#include "engine/material.h"
#include "engine/material_chunks/cell_span.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/held_in.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_chunks/material_view_map.h"
#include "engine/material_chunks/resolved_step_callbacks.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"
#include "platform/chacha.h"

namespace duskmire {

// Where the world cells handed to a rule's cell access may lie.
enum class CellReach : bool {
    AnyChunk,  // anywhere: each cell's chunk is resolved
    OwnChunk,  // in the task's own chunk, inside it by the rule's reach, and given as the
               // chunk's own cells (its origin is 0, 0): nothing is resolved or converted
};

// The cell access of one region task: the rules' only way to the world during the step.
// Resolves world cells to chunks, writes through the unchecked views, reports every write
// through the step table and records touched cells in the task's dirty grid. Used by one pool
// task at a time; no locks.
//
// A region task reaches at most its own chunk and the three neighbours beside its region, so
// the chunks around the own one are looked up once, when the task starts; most cells a rule
// touches lie in its own chunk, which is a subtraction and a compare away. Most rules run on
// cells whose whole reach lies in the own chunk: for those, `OwnChunkCells` skips even that.
// The operations run for every cell of a rule, so they are inline; the rare paths (another
// chunk, a swap across a chunk border, the tile actions) are not.
class UnsafeMaterialChunk {
public:
    UnsafeMaterialChunk(const MaterialChunkView& chunk, const UnsafeTiles& tiles,
                        const MaterialViewMap& chunks, DirtyGrid& dirty, ChaCha12Rng& rng)
        : chunk_(chunk),
          chunks_(chunks),
          step_(*chunks.table, tiles),
          dirty_(dirty),
          rng_(rng),
          own_marks_{dirty, dirty.frame_of_chunk(chunk.origin_x, chunk.origin_y)},
          inner_x_(inner_span(chunk, own_marks_.frame.first_x, own_chunk_runs_inline())),
          inner_y_(inner_span(chunk, own_marks_.frame.first_y, own_chunk_runs_inline())) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                near_[(dy + 1) * 3 + dx + 1] =
                    chunks.views.get(ChunkPosition{chunk.chunk_x + dx, chunk.chunk_y + dy});
            }
        }
    }

    // The scan's read of an own cell as it is now.
    Cell get_material_record(uint64_t x, uint64_t y) const {
        const uint64_t index = y * MATERIAL_CHUNK_SIZE + x;
        if (index >= chunk_.cell_count) [[unlikely]] record_out_of_bounds(x, y);
        return chunk_.cells.data()[index];
    }

    // The own chunk's cells, read in place by the scan of a rectangle whose last cell is
    // (last_x, last_y): that cell has the rectangle's largest index, so its bounds check
    // stands for every cell of the rectangle.
    const Cell* scan_cells(uint64_t last_x, uint64_t last_y) const {
        get_material_record(last_x, last_y);
        return chunk_.cells.data();
    }

    // A rule's cell access for an own cell whose whole reach lies in the own chunk (see
    // `reaches_only_own_chunk`): the same operations, without resolving chunks or checking
    // indices. Its world is the own chunk with its origin at (0, 0), so the cells a rule
    // names are the chunk's own cells and need no conversion; only the tile actions, which
    // work in the real world, add the origin. Made per cell, on the stack; every operation is
    // one of the task's own.
    class OwnChunkCells;

    // Whether every cell that the rule of own cell (x, y) may touch, up to `kRuleReach` cells
    // away in each direction, lies in the own chunk (and the chunk holds all its cells and
    // tiles) and in the task's dirty-grid block, and the step's table holds the engine's own
    // callbacks (which the own-chunk access runs without asking). The cells of the task's
    // region always lie deep inside its block; the test keeps the own-chunk access from marking
    // outside it all the same.
    static constexpr uint64_t kRuleReach = 3;
    bool reaches_only_own_chunk(uint64_t x, uint64_t y) const {
        // A cell before a span's first wraps to a huge offset. One branch for both axes.
        return (x - inner_x_.first < inner_x_.size) & (y - inner_y_.first < inner_y_.size);
    }
    OwnChunkCells own_chunk_cells();

    // The own cells of row y that `reaches_only_own_chunk` holds for: x from `first` up to
    // `end` (not included), none when the row has none.
    CellSpan own_chunk_columns(uint64_t y) const {
        if (y - inner_y_.first >= inner_y_.size) return {};
        return {inner_x_.first, inner_x_.first + inner_x_.size};
    }

    // The rules' operations. `kReach` says where their world cells may lie: anywhere, or (for
    // `OwnChunkCells`) in the own chunk only.

    template <CellReach kReach = CellReach::AnyChunk>
    [[gnu::always_inline]] OptionalMaterial get_material(int64_t wx, int64_t wy) const {
        const Place place = place_of<kReach>(wx, wy);
        if (missing<kReach>(place)) return OptionalMaterial::none();
        return cell_optional_material(place.view->template at<index_of(kReach)>(place.x, place.y));
    }

    template <CellReach kReach = CellReach::AnyChunk>
    [[gnu::always_inline]] void set_material_here(uint64_t x, uint64_t y, Material material) {
        chunk_.set_record<index_of(kReach)>(step<kReach>(), marks<kReach>(), x, y,
                                            make_cell(material, UpdateState::AlreadyUpdated));
    }

    template <CellReach kReach = CellReach::AnyChunk>
    [[gnu::always_inline]] bool swap_here_with(uint64_t x, uint64_t y, int64_t tx, int64_t ty) {
        const Place target = place_of<kReach>(tx, ty);
        if (target.view == &chunk_) [[likely]] {
            return chunk_.swap<index_of(kReach)>(step<kReach>(), marks<kReach>(), {x, y},
                                                 {target.x, target.y});
        }
        if (target.view == nullptr) return false;
        swap_across(x, y, *target.view, target.x, target.y);
        return true;
    }

    // `set_material_here`, then `swap_here_with` a world cell other than the own one.
    // `kSameTag`: the own cell holds a material of `material`'s tag.
    template <CellReach kReach = CellReach::AnyChunk, bool kSameTag = false>
    [[gnu::always_inline]] void set_material_here_and_swap(uint64_t x, uint64_t y,
                                                           Material material, int64_t tx,
                                                           int64_t ty) {
        const Place target = place_of<kReach>(tx, ty);
        if (target.view == &chunk_) [[likely]] {
            chunk_.set_record_and_swap<index_of(kReach), kSameTag>(
                step<kReach>(), marks<kReach>(), {x, y},
                make_cell(material, UpdateState::AlreadyUpdated), {target.x, target.y});
            return;
        }
        set_material_here<kReach>(x, y, material);
        swap_here_with<kReach>(x, y, tx, ty);
    }

    template <CellReach kReach = CellReach::AnyChunk>
    bool swap_cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        const Place first = place_of<kReach>(x1, y1);
        const Place second = place_of<kReach>(x2, y2);
        if (first.view == &chunk_ && second.view == &chunk_) {
            return chunk_.swap<index_of(kReach)>(step<kReach>(), marks<kReach>(),
                                                 {first.x, first.y}, {second.x, second.y});
        }
        if (first.view == nullptr || second.view == nullptr) return false;
        const Cell record2 = second.view->take_material(step_, second.x, second.y);
        const Cell record1 = first.view->take_material(step_, first.x, first.y);
        first.view->set_record(step_, dirty_, first.x, first.y, record2);
        second.view->set_record(step_, dirty_, second.x, second.y, record1);
        return true;
    }

    template <CellReach kReach = CellReach::AnyChunk>
    Cell take_material_here(uint64_t x, uint64_t y) {
        return chunk_.take_material<index_of(kReach)>(step<kReach>(), x, y);
    }

    template <CellReach kReach = CellReach::AnyChunk>
    [[gnu::always_inline]] bool set_material_at(int64_t wx, int64_t wy, Material material) {
        const Place place = place_of<kReach>(wx, wy);
        if (missing<kReach>(place)) return false;
        place.view->template set_record<index_of(kReach)>(
            step<kReach>(), marks<kReach>(), place.x, place.y,
            make_cell(material, UpdateState::AlreadyUpdated));
        return true;
    }

    template <CellReach kReach = CellReach::AnyChunk>
    Cell take_material_at(int64_t wx, int64_t wy) {
        const Place place = place_of<kReach>(wx, wy);
        if (missing<kReach>(place)) return EMPTY_CELL;
        return place.view->template take_material<index_of(kReach)>(step<kReach>(), place.x,
                                                                    place.y);
    }

    WorldMaterialPosition chunk_origin() const { return {chunk_.origin_x, chunk_.origin_y}; }

    template <CellReach kReach = CellReach::AnyChunk>
    [[gnu::always_inline]] bool is_occupied(int64_t wx, int64_t wy) const {
        const Place place = place_of<kReach>(wx, wy);
        if (missing<kReach>(place)) return true;  // the world's edge is a wall
        return place.view->template is_occupied<index_of(kReach)>(step<kReach>(), place.x,
                                                                  place.y);
    }

    ChaCha12Rng& rng() { return rng_; }

    uint8_t tile_kind_at(int64_t wx, int64_t wy) const { return step_.tile_kind_at(wx, wy); }

    void mask_tile_at(int64_t wx, int64_t wy) { run_tile_action(step_.table().mask_tile, wx, wy); }

    template <CellReach kReach = CellReach::AnyChunk>
    void mark_dirty(uint64_t x, uint64_t y) {
        const WorldMaterialPosition world = chunk_.world_of<index_of(kReach)>(x, y);
        record_cell(marks<kReach>(), world.x, world.y, x, y);
    }

    template <CellReach kReach = CellReach::AnyChunk>
    void mark_updated_here(uint64_t x, uint64_t y) {
        chunk_.mark_updated<index_of(kReach)>(marks<kReach>(), x, y);
    }

    void remove_tile_at(int64_t wx, int64_t wy) {
        run_tile_action(step_.table().remove_tile, wx, wy);
    }

    // Whether a tile action has run since the last call: the only writes that reach further
    // than a rule's reach, and that may leave a cell to run further along the scan's row.
    bool take_tile_acted() {
        if (!tile_acted_) return false;
        tile_acted_ = false;
        return true;
    }

private:
    // A world cell as the chunk view that holds it (none when that chunk is missing) and its
    // place in that chunk.
    struct Place {
        const MaterialChunkView* view;
        uint64_t x;
        uint64_t y;
    };

    // Where the cells an operation writes are recorded: the own-chunk access's cells lie in the
    // own chunk and inside the grid's block, so they are recorded by chunk-local cell.
    template <CellReach kReach>
    [[gnu::always_inline]] auto& marks() {
        if constexpr (kReach == CellReach::OwnChunk) {
            return own_marks_;
        } else {
            return dirty_;
        }
    }

    // The step table as the operations of `kReach` see it: the own-chunk access exists only for
    // the engine's own callbacks.
    template <CellReach kReach>
    [[gnu::always_inline]] decltype(auto) step() const {
        if constexpr (kReach == CellReach::OwnChunk) {
            return EngineStepCallbacks(step_);
        } else {
            return (step_);
        }
    }

    // Whether a place's chunk is missing; the own-chunk access's never is.
    template <CellReach kReach>
    [[gnu::always_inline]] static bool missing(const Place& place) {
        return kReach == CellReach::AnyChunk && place.view == nullptr;
    }

    template <CellReach kReach>
    [[gnu::always_inline]] Place place_of(int64_t wx, int64_t wy) const {
        if constexpr (kReach == CellReach::OwnChunk) {
            return {&chunk_, static_cast<uint64_t>(wx), static_cast<uint64_t>(wy)};
        }
        const uint64_t x = static_cast<uint64_t>(wx - chunk_.origin_x);
        const uint64_t y = static_cast<uint64_t>(wy - chunk_.origin_y);
        if ((x | y) < static_cast<uint64_t>(MATERIAL_CHUNK_SIZE)) [[likely]] {
            return {&chunk_, x, y};
        }
        return {other_view(wx, wy), local_of(wx), local_of(wy)};
    }

    // The view of a chunk other than the own one: from the neighbours looked up at the start,
    // or from the view map for a chunk further away.
    [[gnu::noinline]] const MaterialChunkView* other_view(int64_t wx, int64_t wy) const {
        const int64_t dx = (wx >> 10) - chunk_.chunk_x + 1;
        const int64_t dy = (wy >> 10) - chunk_.chunk_y + 1;
        if (dx >= 0 && dx < 3 && dy >= 0 && dy < 3) return near_[dy * 3 + dx];
        return chunks_.views.get_key(material_chunk_key(wx, wy));
    }

    // A cell's place in the chunk that holds it: its world position minus 1024 times the chunk
    // position, which is its low ten bits.
    static constexpr uint64_t local_of(int64_t world) {
        return static_cast<uint64_t>(world) & (MATERIAL_CHUNK_SIZE - 1);
    }

    // Exchanges the own cell with a cell of another chunk: both records travel as they are,
    // state bytes included.
    [[gnu::noinline]] void swap_across(uint64_t x, uint64_t y, const MaterialChunkView& target,
                                       uint64_t tx, uint64_t ty) {
        const Cell own = chunk_.take_material(step_, x, y);
        const Cell other = target.take_material(step_, tx, ty);
        chunk_.set_record(step_, dirty_, x, y, other);
        target.set_record(step_, dirty_, tx, ty, own);
    }

    // Hands the tile holding the world cell to a step callback, with the view of the chunk
    // that holds it; nothing when that chunk is missing.
    void run_tile_action(StepCallbacks::TileAction action, int64_t wx, int64_t wy) {
        const Place place = place_of<CellReach::AnyChunk>(wx, wy);
        if (place.view == nullptr) return;
        tile_acted_ = true;
        MaterialChunkView view = *place.view;
        action(step_.tiles(), dirty_, step_.table(), view, rng_, wx >> 3, wy >> 3);
    }

    static constexpr size_t kChunkCells =
        static_cast<size_t>(MATERIAL_CHUNK_SIZE) * static_cast<size_t>(MATERIAL_CHUNK_SIZE);

    static constexpr CellIndex index_of(CellReach reach) {
        return reach == CellReach::OwnChunk ? CellIndex::Proven : CellIndex::Checked;
    }

    [[noreturn, gnu::noinline]] static void record_out_of_bounds(uint64_t x, uint64_t y) {
        fatal("get_material_record called with out of bounds position: " +
              to_string(ChunkMaterialPosition{x, y}));
    }

    // A copy of the own chunk's view, in the task's own record: its cells and tiles are one
    // load away from the task, which every rule's access goes through.
    const MaterialChunkView chunk_;
    const MaterialViewMap& chunks_;
    const ResolvedStepCallbacks step_;
    DirtyGrid& dirty_;
    ChaCha12Rng& rng_;
    BlockCellMarks own_marks_;
    // The own cells whose rules reach only cells of the own chunk inside the grid's block, per
    // axis: `size` cells from `first`. None unless the own view holds all of its chunk's cells
    // and its tile chunk all of its tiles (the step's views always do; checked once), and the
    // table is the engine's, with a fullness grid that covers the chunk.
    struct Span {
        uint64_t first = 0;
        uint64_t size = 0;
    };
    // The own-chunk access runs the engine's callbacks inline, its fullness grid unchecked: the
    // view's grid must be the one the table has for the chunk.
    bool own_chunk_runs_inline() const {
        return step_.engine() && step_.covers_chunk(chunk_.fullness_grid) &&
               chunk_.fullness_grid == step_.fullness_grid(chunk_.chunk_x, chunk_.chunk_y);
    }
    static Span inner_span(const MaterialChunkView& chunk, int64_t block_first, bool engine) {
        constexpr size_t kChunkTiles = static_cast<size_t>(TILE_CHUNK_SIZE * TILE_CHUNK_SIZE);
        if (!engine || chunk.cell_count < kChunkCells || chunk.tile_chunk == nullptr ||
            chunk.tile_chunk->tile_count < kChunkTiles) {
            return {};
        }
        constexpr int64_t kReach = static_cast<int64_t>(kRuleReach);
        const int64_t first = std::max<int64_t>(block_first, 0) + kReach;
        const int64_t end =
            std::min(block_first + DirtyGrid::kSide * UPDATE_REGION_SIZE, MATERIAL_CHUNK_SIZE) -
            kReach;
        if (end <= first) return {};
        return {static_cast<uint64_t>(first), static_cast<uint64_t>(end - first)};
    }
    Span inner_x_;
    Span inner_y_;
    // The views of chunk (x + dx, y + dy) around the own chunk (x, y), at 3 (dy + 1) + dx + 1.
    std::array<const MaterialChunkView*, 9> near_{};
    bool tile_acted_ = false;
};

class UnsafeMaterialChunk::OwnChunkCells {
public:
    explicit OwnChunkCells(UnsafeMaterialChunk& task) : task_(task) {}

    static constexpr CellReach kReach = CellReach::OwnChunk;

    [[gnu::always_inline]] OptionalMaterial get_material(int64_t wx, int64_t wy) const {
        return task_.get_material<kReach>(wx, wy);
    }
    [[gnu::always_inline]] void set_material_here(uint64_t x, uint64_t y, Material material) {
        task_.set_material_here<kReach>(x, y, material);
    }
    // `set_material_here` of an own cell that still holds a material of the same tag. The
    // engine's callbacks track only tags, so such a write reports nothing: the cell is stored
    // and recorded.
    [[gnu::always_inline]] void rewrite_material_here(uint64_t x, uint64_t y, Material material) {
        task_.chunk_.at<CellIndex::Proven>(x, y) = make_cell(material, UpdateState::AlreadyUpdated);
        record_cell(task_.own_marks_, 0, 0, x, y);
    }
    // `set_material_here_and_swap` of such an own cell.
    [[gnu::always_inline]] void rewrite_material_here_and_swap(uint64_t x, uint64_t y,
                                                               Material material, int64_t tx,
                                                               int64_t ty) {
        task_.set_material_here_and_swap<kReach, true>(x, y, material, tx, ty);
    }
    [[gnu::always_inline]] bool swap_here_with(uint64_t x, uint64_t y, int64_t tx, int64_t ty) {
        return task_.swap_here_with<kReach>(x, y, tx, ty);
    }
    bool swap_cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        return task_.swap_cells<kReach>(x1, y1, x2, y2);
    }
    [[gnu::always_inline]] void set_material_here_and_swap(uint64_t x, uint64_t y,
                                                           Material material, int64_t tx,
                                                           int64_t ty) {
        task_.set_material_here_and_swap<kReach>(x, y, material, tx, ty);
    }
    Cell take_material_here(uint64_t x, uint64_t y) {
        return task_.take_material_here<kReach>(x, y);
    }
    [[gnu::always_inline]] bool set_material_at(int64_t wx, int64_t wy, Material material) {
        return task_.set_material_at<kReach>(wx, wy, material);
    }
    Cell take_material_at(int64_t wx, int64_t wy) { return task_.take_material_at<kReach>(wx, wy); }
    static constexpr WorldMaterialPosition chunk_origin() { return {0, 0}; }
    [[gnu::always_inline]] bool is_occupied(int64_t wx, int64_t wy) const {
        return task_.is_occupied<kReach>(wx, wy);
    }
    ChaCha12Rng& rng() { return task_.rng(); }
    // The water rule of a run of own cells in row y, from x on, `kStep` (1 or -1) cells at a
    // time, up to `limit` (not included; the rule's reach keeps every cell it reads in the
    // chunk): each cell that holds water not yet updated and is held in by material that does
    // not burn (`held_in_by_unburning_material`) can neither fall, flow nor turn, so its rule
    // only marks it AlreadyUpdated and records it. The first cell that is not ends the run.
    // Cell x is the scan's: water not yet updated. Resting changes nothing that a later cell's
    // rule reads, so the cells are recorded together, as one span. Returns the number of cells
    // rested.
    template <int kStep>
    [[gnu::always_inline]] uint64_t rest_held_in_water(uint64_t x, uint64_t y, uint64_t limit) {
        constexpr uint64_t kStride = MATERIAL_CHUNK_SIZE;
        Cell* const row = &task_.chunk_.at<CellIndex::Proven>(0, y);
        // Most water that runs its rule is told here by its first cell: falling water by the
        // cell below alone.
        if (cell_is_empty(row[x + kStride]) || !held_in_by_unburning_material(row + x, kStride)) {
            return 0;
        }
        const uint64_t step = static_cast<uint64_t>(int64_t{kStep});
        uint64_t at = x + step;
        // Then four cells at a time while four are left: the cells of a block that rest before
        // the first that does not are the run's.
        constexpr unsigned kAllFour = 0xF;
        while ((kStep > 0 ? limit - at : at - limit) >= 4) {
            const Cell* const block = kStep > 0 ? row + at : row + at - 3;
            const unsigned held = held_in_water_of_four(block, kStride);
            if (held != kAllFour) {
                // In the scan's order: from bit 0 up, or from bit 3 down.
                const int resting = kStep > 0 ? std::countr_one(held)
                                              : std::countl_one(held << (32 - 4));
                at += step * static_cast<uint64_t>(resting);
                return rest_span<kStep>(row, x, at, y);
            }
            at += 4 * step;
        }
        while (at != limit && is_held_in_water(row + at, kStride)) at += step;
        return rest_span<kStep>(row, x, at, y);
    }
    // The engine's query, answered from the own tile chunk, which holds every tile.
    uint8_t tile_kind_at(int64_t wx, int64_t wy) const {
        return EngineStepCallbacks::own_tile_kind(*task_.chunk_.tile_chunk,
                                                  static_cast<uint64_t>(wx),
                                                  static_cast<uint64_t>(wy));
    }
    // The engine's action leaves a masked block as it is, so for one it is not called: a fire
    // inside a burning wood block asks for its block again on every update.
    void mask_tile_at(int64_t wx, int64_t wy) {
        const Tile& tile = task_.chunk_.tile_chunk->tile_of_own_cell(static_cast<uint64_t>(wx),
                                                                     static_cast<uint64_t>(wy));
        if (tile.masked.is_masked()) return;
        const WorldMaterialPosition world = real_world(wx, wy);
        task_.mask_tile_at(world.x, world.y);
    }
    void mark_dirty(uint64_t x, uint64_t y) { task_.mark_dirty<kReach>(x, y); }
    void mark_updated_here(uint64_t x, uint64_t y) { task_.mark_updated_here<kReach>(x, y); }
    void remove_tile_at(int64_t wx, int64_t wy) {
        const WorldMaterialPosition world = real_world(wx, wy);
        task_.remove_tile_at(world.x, world.y);
    }

private:
    // Marks and records the run from x up to `end` (not included) in the scan's order;
    // returns its length.
    template <int kStep>
    [[gnu::always_inline]] uint64_t rest_span(Cell* row, uint64_t x, uint64_t end, uint64_t y) {
        constexpr Cell kAlreadyUpdated = cell_with_state(0, UpdateState::AlreadyUpdated);
        // Marked once the run is known: a cell's test reads its neighbour, which is water
        // either way, and does not wait for the neighbour's mark to be written.
        const uint64_t first = kStep > 0 ? x : end + 1;
        const uint64_t last = kStep > 0 ? end - 1 : x;
        for (uint64_t i = first; i <= last; ++i) row[i] |= kAlreadyUpdated;
        task_.own_marks_.grid.mark_span_in_block(task_.own_marks_.frame, first, last, y);
        return last + 1 - first;
    }
    // A cell of this access's world in the real world.
    WorldMaterialPosition real_world(int64_t x, int64_t y) const {
        const WorldMaterialPosition origin = task_.chunk_origin();
        return {origin.x + x, origin.y + y};
    }

    UnsafeMaterialChunk& task_;
};

inline UnsafeMaterialChunk::OwnChunkCells UnsafeMaterialChunk::own_chunk_cells() {
    return OwnChunkCells(*this);
}

}  // namespace duskmire
