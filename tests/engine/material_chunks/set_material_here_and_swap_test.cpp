#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fullness_grid.h"
#include "engine/material_chunks/sim_world.h"

namespace duskmire {
namespace {

using testing_support::RuleBench;
using testing_support::SimWorld;

constexpr uint64_t kLightMultiplier = 2;  // light cells of 4 by 4 material cells

// What one move leaves behind: the cells around it, the dirty records, the fullness grids and
// the blocks' masks.
struct Outcome {
    std::vector<Cell> cells;
    std::vector<UpdateRegion> records;
    std::vector<FullnessCell> fullness;
    std::vector<TileMask> masks;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct MoveCase {
    std::string name;
    Cell own;     // what the own cell holds before the rule rewrites it
    Cell target;  // what the target holds
    int64_t tx;   // the target, world cell; the own cell is (100, 100) of chunk (0, 0)
    int64_t ty;
};

constexpr int64_t kX = 100;
constexpr int64_t kY = 100;
const Cell kWaterLeft =
    make_cell(Material::water({FlowDirection::Left}), UpdateState::NotUpdatedYet);
const Cell kAcid = make_cell(Material::acid({FlowDirection::Left}), UpdateState::NotUpdatedYet);
const Cell kMethane = make_cell(Material::methane({1}), UpdateState::NotUpdatedYet);
const Cell kSand = make_cell(Material::plain(MaterialTag::Sand2), UpdateState::NotUpdatedYet);
const Cell kMask = make_cell(Material::plain(MaterialTag::MaskKeep), UpdateState::NotUpdatedYet);
const Cell kFire = make_cell(Material::fire({9, 3}), UpdateState::AlreadyUpdated);

// Runs the rewrite of the own cell as water flowing right and its move to the target, in one
// operation or as the write and the swap one after the other, with the engine's callbacks.
Outcome move(const MoveCase& c, bool in_one_pass) {
    SimWorld sim;
    sim.add_chunk(0, 0);
    sim.add_chunk(-1, 0);
    // A masked stone block under the target cells of the "mask" cases (cells 96 to 103).
    sim.set_block(TileKind::Stone, 12, 12);
    get_tile_mut(*sim.world().tiles.borrow_mut(), {12, 12})->masked = TileMask::amount(2);
    sim.put_raw(kX, kY, c.own);
    sim.put_raw(c.tx, c.ty, c.target);

    std::vector<FullnessGrid> grids;
    FullnessView fullness;
    fullness.light_multiplier = kLightMultiplier;
    for (const int32_t x : {-1, 0}) grids.emplace_back(fullness_side(kLightMultiplier), x, 0);
    for (FullnessGrid& grid : grids) fullness.grids.insert({grid.chunk_x, 0}, grid.view());

    const Material water = Material::water({FlowDirection::Right});
    Outcome outcome;
    {
        RuleBench b(sim, {0, 0}, 0, 0, 1, make_step_callbacks(fullness));
        if (in_one_pass) {
            b.access().set_material_here_and_swap(kX, kY, water, c.tx, c.ty);
        } else {
            b.access().set_material_here(kX, kY, water);
            b.access().swap_here_with(kX, kY, c.tx, c.ty);
        }
        const auto records = b.grid().records();
        outcome.records.assign(records.begin(), records.end());
        outcome.masks.push_back(b.tile(12, 12).masked);
    }
    for (int64_t y = kY - 3; y <= kY + 3; ++y) {
        for (int64_t x = -3; x <= 3; ++x) outcome.cells.push_back(sim.cell(x, y));
        for (int64_t x = kX - 3; x <= kX + 3; ++x) outcome.cells.push_back(sim.cell(x, y));
    }
    for (const FullnessGrid& grid : grids) {
        outcome.fullness.insert(outcome.fullness.end(), grid.cells.begin(), grid.cells.end());
    }
    return outcome;
}

TEST(SetMaterialHereAndSwap, LeavesWhatTheWriteAndTheSwapLeave) {
    const std::vector<MoveCase> cases = {
        {"down into an empty cell of the same light cell", kWaterLeft, EMPTY_CELL, kX, kY + 1},
        {"down into the next light cell", kWaterLeft, EMPTY_CELL, kX, kY + 4},
        {"sideways into the next region", kWaterLeft, EMPTY_CELL, 128, kY},
        {"into a liquid", kWaterLeft, kAcid, kX + 1, kY},
        {"into sand two light cells away", kWaterLeft, kSand, kX - 8, kY + 1},
        {"into a burning cell", kWaterLeft, kFire, kX + 4, kY},
        {"into a mask cell of a masked block", kWaterLeft, kMask, 97, 96},
        {"a gas rewritten as water", kMethane, EMPTY_CELL, kX, kY - 1},
        {"across the chunk border", kWaterLeft, kSand, -1, kY},
    };
    for (const MoveCase& c : cases) {
        const Outcome one_pass = move(c, true);
        const Outcome write_then_swap = move(c, false);
        EXPECT_EQ(one_pass.cells, write_then_swap.cells) << c.name;
        EXPECT_EQ(one_pass.records, write_then_swap.records) << c.name;
        EXPECT_EQ(one_pass.fullness, write_then_swap.fullness) << c.name;
        EXPECT_EQ(one_pass.masks, write_then_swap.masks) << c.name;
    }
}

}  // namespace
}  // namespace duskmire
