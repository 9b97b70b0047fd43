#pragma once

#include <cstdint>

#include "engine/chunk_map.h"
#include "engine/material.h"
#include "engine/material_chunks/dirty_grid.h"
#include "engine/material_chunks/material_chunk_view.h"
#include "engine/material_chunks/material_view_map.h"
#include "engine/material_record.h"
#include "engine/positions.h"
#include "engine/tile_chunk_view.h"
#include "engine/world_callbacks.h"
#include "platform/chacha.h"

namespace duskmire {

// The cell access of one region task: the rules' only way to the world during the step.
// Resolves world cells to chunks (the own chunk directly, others through the view map),
// writes through the unchecked views, reports every write through the step table and records
// touched cells in the task's dirty grid. Used by one pool task at a time; no locks.
class UnsafeMaterialChunk {
public:
    UnsafeMaterialChunk(const MaterialChunkView& chunk, const UnsafeTiles& tiles,
                        const MaterialViewMap& chunks, DirtyGrid& dirty, ChaCha12Rng& rng)
        : chunk_(chunk),
          tiles_(tiles),
          chunks_(chunks),
          table_(*chunks.table),
          dirty_(dirty),
          rng_(rng),
          own_key_(chunk_key(ChunkPosition{chunk.chunk_x, chunk.chunk_y})) {}

    // The scan's read of an own cell as it is now.
    Cell get_material_record(uint64_t x, uint64_t y) const {
        const uint64_t index = y * MATERIAL_CHUNK_SIZE + x;
        if (index >= chunk_.cell_count) [[unlikely]] {
            fatal("get_material_record called with out of bounds position: " +
                  to_string(ChunkMaterialPosition{x, y}));
        }
        return chunk_.cells.get(index);
    }

    OptionalMaterial get_material(int64_t wx, int64_t wy) const {
        const Resolved cell = resolve(wx, wy);
        if (cell.view == nullptr) return OptionalMaterial::none();
        return cell_optional_material(cell.view->cell(cell.x, cell.y));
    }

    void set_material_here(uint64_t x, uint64_t y, Material material) {
        chunk_.set_record(table_, tiles_, dirty_, x, y,
                          make_cell(material, UpdateState::AlreadyUpdated));
    }

    bool swap_here_with(uint64_t x, uint64_t y, int64_t tx, int64_t ty) {
        const Resolved target = resolve(tx, ty);
        if (target.view == nullptr) return false;
        if (target.view == &chunk_) {
            return chunk_.swap(table_, tiles_, dirty_, {x, y}, {target.x, target.y});
        }
        // Across a chunk border both records travel as they are, state bytes included.
        const Cell own = chunk_.take_material(table_, tiles_, x, y);
        const Cell other = target.view->take_material(table_, tiles_, target.x, target.y);
        chunk_.set_record(table_, tiles_, dirty_, x, y, other);
        target.view->set_record(table_, tiles_, dirty_, target.x, target.y, own);
        return true;
    }

    bool swap_cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        const Resolved first = resolve(x1, y1);
        const Resolved second = resolve(x2, y2);
        if (first.view == &chunk_ && second.view == &chunk_) {
            return chunk_.swap(table_, tiles_, dirty_, {first.x, first.y}, {second.x, second.y});
        }
        if (first.view == nullptr || second.view == nullptr) return false;
        const Cell record2 = second.view->take_material(table_, tiles_, second.x, second.y);
        const Cell record1 = first.view->take_material(table_, tiles_, first.x, first.y);
        first.view->set_record(table_, tiles_, dirty_, first.x, first.y, record2);
        second.view->set_record(table_, tiles_, dirty_, second.x, second.y, record1);
        return true;
    }

    Cell take_material_here(uint64_t x, uint64_t y) {
        return chunk_.take_material(table_, tiles_, x, y);
    }

    bool set_material_at(int64_t wx, int64_t wy, Material material) {
        const Resolved cell = resolve(wx, wy);
        if (cell.view == nullptr) return false;
        cell.view->set_record(table_, tiles_, dirty_, cell.x, cell.y,
                              make_cell(material, UpdateState::AlreadyUpdated));
        return true;
    }

    Cell take_material_at(int64_t wx, int64_t wy) {
        const Resolved cell = resolve(wx, wy);
        if (cell.view == nullptr) return EMPTY_CELL;
        return cell.view->take_material(table_, tiles_, cell.x, cell.y);
    }

    WorldMaterialPosition chunk_origin() const { return {chunk_.origin_x, chunk_.origin_y}; }

    bool is_occupied(int64_t wx, int64_t wy) const {
        const Resolved cell = resolve(wx, wy);
        if (cell.view == nullptr) return true;  // the world's edge is a wall
        return cell.view->is_occupied(table_, tiles_, cell.x, cell.y);
    }

    ChaCha12Rng& rng() { return rng_; }

    uint8_t tile_kind_at(int64_t wx, int64_t wy) const {
        return table_.tile_kind_at(tiles_, wx, wy);
    }

    void mask_tile_at(int64_t wx, int64_t wy) { run_tile_action(table_.mask_tile, wx, wy); }

    void mark_dirty(uint64_t x, uint64_t y) {
        const WorldMaterialPosition world = chunk_.world_position(x, y);
        dirty_.mark(world.x, world.y);
    }

    void mark_updated_here(uint64_t x, uint64_t y) { chunk_.mark_updated(dirty_, x, y); }

    void remove_tile_at(int64_t wx, int64_t wy) { run_tile_action(table_.remove_tile, wx, wy); }

private:
    // A world cell as a chunk view and the cell's local position in it; no view when the
    // chunk is missing.
    struct Resolved {
        const MaterialChunkView* view = nullptr;
        uint64_t x = 0;
        uint64_t y = 0;
    };

    // Most cells a rule touches lie in its own chunk: that path stays inline, the lookup of
    // another chunk does not.
    Resolved resolve(int64_t wx, int64_t wy) const {
        if (material_chunk_key(wx, wy) == own_key_) [[likely]] {
            return {&chunk_, static_cast<uint64_t>(wx - chunk_.origin_x),
                    static_cast<uint64_t>(wy - chunk_.origin_y)};
        }
        return resolve_other(wx, wy);
    }

    [[gnu::noinline]] Resolved resolve_other(int64_t wx, int64_t wy) const {
        const MaterialChunkView* view = chunks_.views.get_key(material_chunk_key(wx, wy));
        if (view == nullptr) return {};
        return {view, static_cast<uint64_t>(wx - view->origin_x),
                static_cast<uint64_t>(wy - view->origin_y)};
    }

    // Hands the tile holding the world cell to a step callback, with the view of the chunk
    // that holds it; nothing when that chunk is missing.
    void run_tile_action(StepCallbacks::TileAction action, int64_t wx, int64_t wy) {
        const Resolved cell = resolve(wx, wy);
        if (cell.view == nullptr) return;
        MaterialChunkView view = *cell.view;
        action(tiles_, dirty_, table_, view, rng_, wx >> 3, wy >> 3);
    }

    const MaterialChunkView& chunk_;
    const UnsafeTiles& tiles_;
    const MaterialViewMap& chunks_;
    const StepCallbacks& table_;
    DirtyGrid& dirty_;
    ChaCha12Rng& rng_;
    uint64_t own_key_;
};

}  // namespace duskmire
