#include "engine/material_chunks/held_in.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/chacha.h"

namespace duskmire {
namespace {

constexpr Cell kWater = 0x00000106u;         // water flowing right, not yet updated
constexpr Cell kUpdatedWater = 0x01000006u;  // water, AlreadyUpdated
constexpr Cell kStone = 0x00000007u;
constexpr Cell kSand = 0x01000000u;          // Sand1, AlreadyUpdated: tag 0
constexpr Cell kFire = 0x0028320Au;
constexpr Cell kSpark = 0x0005000Bu;
constexpr Cell kSmoke = 0x0005000Eu;
constexpr Cell kEmpty = 0x02000000u;
constexpr Cell kEmptiedFire = 0x0228320Au;  // emptied in place: bytes 0 to 2 kept

// Two rows of four cells, the own cell second in the first row: (x - 1, x, x + 1, x + 2) at y
// and at y + 1.
constexpr size_t kStride = 4;
constexpr size_t kOwn = 1;

struct HeldInCase {
    const char* name;
    size_t at;  // the cell that differs from water, 0 to 7 (kOwn: none)
    Cell cell;
    bool held_in;
};

const HeldInCase kCases[] = {
    {"water all round", kOwn, kWater, true},
    {"stone below", 5, kStone, true},
    {"a grain below left", 4, kSand, true},
    {"updated water below right", 6, kUpdatedWater, true},
    {"smoke right", 2, kSmoke, true},
    {"empty left", 0, kEmpty, false},
    {"empty right", 2, kEmpty, false},
    {"empty below left", 4, kEmpty, false},
    {"empty below", 5, kEmpty, false},
    {"empty below right", 6, kEmpty, false},
    {"emptied in place, whatever its bytes", 5, kEmptiedFire, false},
    {"fire left", 0, kFire, false},
    {"spark right", 2, kSpark, false},
    {"fire below", 5, kFire, false},
    {"spark below left", 4, kSpark, false},
    {"fire below right", 6, kFire, false},
    {"two cells on, empty, does not count", 3, kEmpty, true},
    {"two cells on below, fire, does not count", 7, kFire, true},
};

TEST(HeldIn, NeedsMaterialThatDoesNotBurnBesideAndInTheThreeCellsBelow) {
    for (const HeldInCase& c : kCases) {
        std::array<Cell, 2 * kStride> cells;
        cells.fill(kWater);
        cells[c.at] = c.cell;
        EXPECT_EQ(held_in_by_unburning_material(cells.data() + kOwn, kStride), c.held_in)
            << c.name;
    }
}

// Four cells tested at once answer as each tested on its own (water not yet updated, held
// in), over many mixes of water, other materials, fire and empty cells in both rows.
TEST(HeldIn, FourCellsAtOnceAnswerAsEachOnItsOwn) {
    constexpr std::array<Cell, 9> kPalette = {kWater,  kWater, kWater, kUpdatedWater, kStone,
                                              kSand,   kFire,  kEmpty, kEmptiedFire};
    constexpr size_t kRow = 8;  // cells -1 to 6 of a row: the four, their sides and beyond
    ChaCha12Rng rng(5);
    int held_somewhere = 0;
    for (int round = 0; round < 4000; ++round) {
        std::array<Cell, 2 * kRow> cells;
        for (Cell& cell : cells) {
            // Mostly water, so that long runs of held-in cells occur.
            cell = rng.next_u32() % 3 == 0 ? kPalette[rng.next_u32() % kPalette.size()] : kWater;
        }
        const Cell* const first = cells.data() + 1;
        unsigned expected = 0;
        for (int i = 0; i < 4; ++i) {
            if (first[i] == kWater && held_in_by_unburning_material(first + i, kRow)) {
                expected |= 1u << i;
            }
        }
        ASSERT_EQ(held_in_water_of_four(first, kRow), expected) << "round " << round;
        held_somewhere += expected == 0xF ? 1 : 0;
    }
    EXPECT_GT(held_somewhere, 10);
}

}  // namespace
}  // namespace duskmire
