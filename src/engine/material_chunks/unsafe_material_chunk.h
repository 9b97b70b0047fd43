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
          chunks_(chunks),
          step_(*chunks.table, tiles),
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
        const MaterialChunkView* view = view_of(wx, wy);
        if (view == nullptr) return OptionalMaterial::none();
        return cell_optional_material(view->cell(local_of(wx), local_of(wy)));
    }

    void set_material_here(uint64_t x, uint64_t y, Material material) {
        chunk_.set_record(step_, dirty_, x, y, make_cell(material, UpdateState::AlreadyUpdated));
    }

    bool swap_here_with(uint64_t x, uint64_t y, int64_t tx, int64_t ty) {
        const MaterialChunkView* target = view_of(tx, ty);
        if (target == nullptr) return false;
        if (target == &chunk_) {
            return chunk_.swap(step_, dirty_, {x, y}, {local_of(tx), local_of(ty)});
        }
        // Across a chunk border both records travel as they are, state bytes included.
        const Cell own = chunk_.take_material(step_, x, y);
        const Cell other = target->take_material(step_, local_of(tx), local_of(ty));
        chunk_.set_record(step_, dirty_, x, y, other);
        target->set_record(step_, dirty_, local_of(tx), local_of(ty), own);
        return true;
    }

    bool swap_cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        const MaterialChunkView* first = view_of(x1, y1);
        const MaterialChunkView* second = view_of(x2, y2);
        if (first == &chunk_ && second == &chunk_) {
            return chunk_.swap(step_, dirty_, {local_of(x1), local_of(y1)},
                               {local_of(x2), local_of(y2)});
        }
        if (first == nullptr || second == nullptr) return false;
        const Cell record2 = second->take_material(step_, local_of(x2), local_of(y2));
        const Cell record1 = first->take_material(step_, local_of(x1), local_of(y1));
        first->set_record(step_, dirty_, local_of(x1), local_of(y1), record2);
        second->set_record(step_, dirty_, local_of(x2), local_of(y2), record1);
        return true;
    }

    Cell take_material_here(uint64_t x, uint64_t y) {
        return chunk_.take_material(step_, x, y);
    }

    bool set_material_at(int64_t wx, int64_t wy, Material material) {
        const MaterialChunkView* view = view_of(wx, wy);
        if (view == nullptr) return false;
        view->set_record(step_, dirty_, local_of(wx), local_of(wy),
                         make_cell(material, UpdateState::AlreadyUpdated));
        return true;
    }

    Cell take_material_at(int64_t wx, int64_t wy) {
        const MaterialChunkView* view = view_of(wx, wy);
        if (view == nullptr) return EMPTY_CELL;
        return view->take_material(step_, local_of(wx), local_of(wy));
    }

    WorldMaterialPosition chunk_origin() const { return {chunk_.origin_x, chunk_.origin_y}; }

    bool is_occupied(int64_t wx, int64_t wy) const {
        const MaterialChunkView* view = view_of(wx, wy);
        if (view == nullptr) return true;  // the world's edge is a wall
        return view->is_occupied(step_, local_of(wx), local_of(wy));
    }

    ChaCha12Rng& rng() { return rng_; }

    uint8_t tile_kind_at(int64_t wx, int64_t wy) const {
        return step_.tile_kind_at(wx, wy);
    }

    void mask_tile_at(int64_t wx, int64_t wy) { run_tile_action(step_.table().mask_tile, wx, wy); }

    void mark_dirty(uint64_t x, uint64_t y) {
        const WorldMaterialPosition world = chunk_.world_position(x, y);
        dirty_.mark(world.x, world.y);
    }

    void mark_updated_here(uint64_t x, uint64_t y) { chunk_.mark_updated(dirty_, x, y); }

    void remove_tile_at(int64_t wx, int64_t wy) { run_tile_action(step_.table().remove_tile, wx, wy); }

private:
    // The view of the chunk holding a world cell, none when that chunk is missing. Most cells
    // a rule touches lie in its own chunk: that path stays inline, the lookup of another chunk
    // does not.
    const MaterialChunkView* view_of(int64_t wx, int64_t wy) const {
        const uint64_t key = material_chunk_key(wx, wy);
        if (key == own_key_) [[likely]] return &chunk_;
        return other_view(key);
    }

    [[gnu::noinline]] const MaterialChunkView* other_view(uint64_t key) const {
        return chunks_.views.get_key(key);
    }

    // A cell's place in the chunk that holds it: its world position minus 1024 times the chunk
    // position, which is its low ten bits.
    static constexpr uint64_t local_of(int64_t world) {
        return static_cast<uint64_t>(world) & (MATERIAL_CHUNK_SIZE - 1);
    }

    // Hands the tile holding the world cell to a step callback, with the view of the chunk
    // that holds it; nothing when that chunk is missing.
    void run_tile_action(StepCallbacks::TileAction action, int64_t wx, int64_t wy) {
        const MaterialChunkView* found = view_of(wx, wy);
        if (found == nullptr) return;
        MaterialChunkView view = *found;
        action(step_.tiles(), dirty_, step_.table(), view, rng_, wx >> 3, wy >> 3);
    }

    const MaterialChunkView& chunk_;
    const MaterialViewMap& chunks_;
    const ResolvedStepCallbacks step_;
    DirtyGrid& dirty_;
    ChaCha12Rng& rng_;
    uint64_t own_key_;
};

}  // namespace duskmire
