#include "engine/material_chunks/dirty_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/chacha.h"

namespace duskmire {
namespace {

using Marks = std::vector<std::pair<int64_t, int64_t>>;

// The records as widening one region per mark gives them: the regions' own `include`, for
// the cells that fall into the 9 by 9 block.
std::array<UpdateRegion, 81> widened_one_by_one(int64_t origin_x, int64_t origin_y,
                                                const Marks& marks) {
    std::array<UpdateRegion, 81> records{};
    for (int64_t i = 0; i < 81; ++i) {
        records[i].col = static_cast<uint64_t>(i % 9);
        records[i].row = static_cast<uint64_t>(i / 9);
    }
    for (const auto& [x, y] : marks) {
        const int64_t col = (x - origin_x) >> 6;
        const int64_t row = (y - origin_y) >> 6;
        if (col < 0 || col > 8 || row < 0 || row > 8) continue;
        records[col + 9 * row].include(static_cast<uint64_t>(x & 1023),
                                       static_cast<uint64_t>(y & 1023));
    }
    return records;
}

struct MarkCase {
    std::string name;
    int64_t origin_x;
    int64_t origin_y;
    Marks marks;
};

std::vector<MarkCase> mark_cases() {
    std::vector<MarkCase> cases = {
        {"nothing", -64, -64, {}},
        {"one cell", -64, -64, {{5, 7}}},
        {"one cell twice", 0, 0, {{70, 80}, {70, 80}}},
        {"a rectangle growing every way", 0, 0, {{100, 100}, {90, 120}, {127, 64}, {64, 127}}},
        {"chunk edges in the neighbouring chunks", -64, -64,
         {{-1, 5}, {-64, -64}, {0, 0}, {1023, 1023}, {-1, -1}}},
        {"negative origin beyond the first chunk", -1088, 960,
         {{-1025, 1023}, {-1024, 1024}, {-1, 1500}, {-1088, 960}}},
        {"outside the block is not recorded", 0, 0,
         {{-1, 10}, {10, -1}, {576, 10}, {10, 576}, {575, 575}}},
    };
    // Many marks over the block and a little beyond it, as a task's rules make them.
    ChaCha12Rng rng(14);
    MarkCase many{"many", 960, -64, {}};
    for (int i = 0; i < 2000; ++i) {
        const int64_t x = 960 - 8 + static_cast<int64_t>(rng.next_u32() % (9 * 64 + 16));
        const int64_t y = -64 - 8 + static_cast<int64_t>(rng.next_u32() % (9 * 64 + 16));
        many.marks.emplace_back(x, y);
    }
    cases.push_back(many);
    return cases;
}

TEST(DirtyGrid, RecordsWhatWideningTheRegionsMarkByMarkGives) {
    for (const MarkCase& c : mark_cases()) {
        DirtyGrid grid(c.origin_x, c.origin_y);
        for (const auto& [x, y] : c.marks) grid.mark(x, y);
        EXPECT_EQ(grid.records(), widened_one_by_one(c.origin_x, c.origin_y, c.marks)) << c.name;
        // The marked records, one by one and as bits (bit col + 9 * row), are the active ones.
        const DirtyGrid::MarkedRecords marked = grid.marked_records();
        for (int64_t row = 0; row < 9; ++row) {
            for (int64_t col = 0; col < 9; ++col) {
                const UpdateRegion record = grid.record(col, row);
                EXPECT_EQ(record, grid.records()[col + 9 * row]) << c.name;
                EXPECT_EQ(grid.is_marked(col, row), record.active) << c.name;
                const int64_t bit = col + 9 * row;
                EXPECT_EQ((marked[bit / 64] >> (bit % 64)) & 1, record.active ? 1u : 0u)
                    << c.name << " record " << col << ", " << row;
            }
        }
        EXPECT_EQ(marked[1] >> 17, 0u) << c.name;  // no bit past record 80
    }
}

// A chunk's cells marked by chunk-local cell land where the same cells marked by world cell
// do: grids whose block starts before the chunk, inside it, and at its far edge.
TEST(DirtyGrid, MarksInBlockByChunkCellEqualMarksByWorldCell) {
    struct Case {
        std::string name;
        int64_t origin_x, origin_y;  // the grid's block
        int64_t chunk_x, chunk_y;    // the chunk whose cells are marked
    };
    for (const Case& c : {Case{"block starts in the chunks before", -64, -64, 0, 0},
                          Case{"block inside the chunk", 320, 576, 0, 0},
                          Case{"negative chunk, block at its far edge", -1024 + 448, 960, -1, 1},
                          Case{"block from the chunk before, negative", -1088, -2112, -1, -2}}) {
        const int64_t chunk_origin_x = c.chunk_x * MATERIAL_CHUNK_SIZE;
        const int64_t chunk_origin_y = c.chunk_y * MATERIAL_CHUNK_SIZE;
        // The chunk's cells inside the block.
        const int64_t first_x = std::max(c.origin_x, chunk_origin_x);
        const int64_t first_y = std::max(c.origin_y, chunk_origin_y);
        const int64_t end_x = std::min(c.origin_x + 576, chunk_origin_x + MATERIAL_CHUNK_SIZE);
        const int64_t end_y = std::min(c.origin_y + 576, chunk_origin_y + MATERIAL_CHUNK_SIZE);
        ASSERT_LT(first_x, end_x) << c.name;
        ASSERT_LT(first_y, end_y) << c.name;
        Marks marks = {{first_x, first_y}, {end_x - 1, end_y - 1}, {first_x, end_y - 1}};
        ChaCha12Rng rng(7);
        for (int i = 0; i < 500; ++i) {
            marks.emplace_back(first_x + static_cast<int64_t>(rng.next_u32() % (end_x - first_x)),
                               first_y + static_cast<int64_t>(rng.next_u32() % (end_y - first_y)));
        }
        DirtyGrid by_world(c.origin_x, c.origin_y);
        DirtyGrid by_chunk_cell(c.origin_x, c.origin_y);
        const DirtyGrid::ChunkFrame frame =
            by_chunk_cell.frame_of_chunk(chunk_origin_x, chunk_origin_y);
        for (const auto& [x, y] : marks) {
            by_world.mark(x, y);
            by_chunk_cell.mark_in_block(frame, static_cast<uint64_t>(x - chunk_origin_x),
                                        static_cast<uint64_t>(y - chunk_origin_y));
        }
        EXPECT_EQ(by_chunk_cell.records(), by_world.records()) << c.name;
        EXPECT_EQ(by_chunk_cell.records(), widened_one_by_one(c.origin_x, c.origin_y, marks))
            << c.name;
    }
}

TEST(DirtyGrid, MarkingASpanOfARowEqualsMarkingEachOfItsCells) {
    struct Case {
        std::string name;
        int64_t origin_x, origin_y;  // the grid's block; the chunk is (0, 0)
        uint64_t first, last, y;     // chunk-local cells of the span
    };
    for (const Case& c : {Case{"one cell", 0, 0, 70, 70, 100},
                          Case{"inside one record", 0, 0, 66, 120, 100},
                          Case{"ending at a record's last cell", 0, 0, 62, 63, 10},
                          Case{"starting at a record's first cell", 0, 0, 64, 64, 10},
                          Case{"across one record edge", 0, 0, 62, 129, 200},
                          Case{"across three record edges", 0, 0, 62, 192, 200},
                          Case{"block starting in the chunk before", -64, -64, 0, 130, 5},
                          Case{"block inside the chunk", 320, 576, 380, 520, 700}}) {
        DirtyGrid by_span(c.origin_x, c.origin_y);
        DirtyGrid by_cell(c.origin_x, c.origin_y);
        const DirtyGrid::ChunkFrame frame = by_span.frame_of_chunk(0, 0);
        by_span.mark_span_in_block(frame, c.first, c.last, c.y);
        for (uint64_t x = c.first; x <= c.last; ++x) by_cell.mark_in_block(frame, x, c.y);
        EXPECT_EQ(by_span.records(), by_cell.records()) << c.name;
    }
}

// The two cells of a move marked together land where they land marked one by one: inside one
// record, across a record's edge in x, in y and in both, for blocks that start in the chunk
// before and inside the chunk.
TEST(DirtyGrid, MarkingTwoCellsEqualsMarkingEachOfThem) {
    struct Case {
        std::string name;
        int64_t origin_x, origin_y;  // the grid's block; the chunk is (0, 0)
        uint64_t ax, ay, bx, by;     // chunk-local cells
    };
    for (const Case& c : {Case{"inside one record", 0, 0, 70, 80, 71, 81},
                          Case{"the same cell", 0, 0, 70, 80, 70, 80},
                          Case{"b before a", 0, 0, 100, 100, 98, 99},
                          Case{"across a record edge in x", 0, 0, 127, 10, 128, 10},
                          Case{"across a record edge in y", 0, 0, 10, 191, 10, 192},
                          Case{"across both edges", 0, 0, 63, 63, 64, 64},
                          Case{"block starting in the chunk before", -64, -64, 0, 0, 2, 1},
                          Case{"block inside the chunk", 320, 576, 383, 700, 385, 701}}) {
        DirtyGrid together(c.origin_x, c.origin_y);
        DirtyGrid one_by_one(c.origin_x, c.origin_y);
        const DirtyGrid::ChunkFrame frame = together.frame_of_chunk(0, 0);
        together.mark_two_in_block(frame, c.ax, c.ay, c.bx, c.by);
        one_by_one.mark_in_block(frame, c.ax, c.ay);
        one_by_one.mark_in_block(frame, c.bx, c.by);
        EXPECT_EQ(together.records(), one_by_one.records()) << c.name;
        EXPECT_EQ(together.records(),
                  widened_one_by_one(c.origin_x, c.origin_y,
                                     {{static_cast<int64_t>(c.ax), static_cast<int64_t>(c.ay)},
                                      {static_cast<int64_t>(c.bx), static_cast<int64_t>(c.by)}}))
            << c.name;
    }
}

TEST(DirtyGrid, AnUnmarkedRecordIsInactiveAtItsPlace) {
    const DirtyGrid grid(-64, -64);
    const UpdateRegion record = grid.record(3, 7);
    EXPECT_FALSE(record.active);
    EXPECT_EQ(record.col, 3u);
    EXPECT_EQ(record.row, 7u);
}

}  // namespace
}  // namespace duskmire
