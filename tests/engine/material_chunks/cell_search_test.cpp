#include "engine/material_chunks/cell_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace duskmire {
namespace {

constexpr Cell kNotUpdated = 0x00000006u;   // water, state 0
constexpr Cell kUpdated = 0x01000006u;      // water, state 1
constexpr Cell kEmptyTagZero = 0x02000000u;  // empty, whatever bytes 0 to 2 hold

// A row written as text: 'n' not yet updated, 'u' updated, '.' empty.
std::vector<Cell> row_of(const std::string& text) {
    std::vector<Cell> row;
    for (const char c : text) {
        row.push_back(c == 'n' ? kNotUpdated : c == 'u' ? kUpdated : kEmptyTagZero);
    }
    return row;
}

// Every cell the search finds in [from, to), collected as the scan's loops do: in direction
// `kStep` from the range's first cell that way, and after each hit from the next cell on; for
// comparison, one cell at a time.
template <int kStep>
std::vector<uint64_t> searched(const std::vector<Cell>& row, uint64_t from, uint64_t to) {
    std::vector<uint64_t> found;
    const CellSpan cells{from, to};
    for (uint64_t x = kStep > 0 ? from : to - 1; to_next_not_updated<kStep>(row.data(), cells, x);
         x += static_cast<uint64_t>(kStep)) {
        found.push_back(x);
    }
    return found;
}
std::vector<uint64_t> one_by_one(const std::vector<Cell>& row, uint64_t from, uint64_t to) {
    std::vector<uint64_t> found;
    for (uint64_t x = from; x < to; ++x) {
        if (cell_is_not_updated(row[x])) found.push_back(x);
    }
    return found;
}

struct SearchCase {
    const char* name;
    const char* row;
    uint64_t from;
    uint64_t to;
};

// Rows shorter and longer than the four cells searched at once, hits at both ends, at group
// edges and nowhere, and ranges that start and end inside a group.
const SearchCase kCases[] = {
    {"empty range", "nnnn", 2, 2},
    {"one cell", "n", 0, 1},
    {"nothing to run", "..uu..uu.u.", 0, 11},
    {"every cell", "nnnnnnnnn", 0, 9},
    {"ends only", "n.........n", 0, 11},
    {"group edges", "...nn...n..n...n", 0, 16},
    {"inside a group", "nnnnnnnnnnnn", 3, 10},
    {"range past the hits", "..n..u..n..", 3, 8},
    {"mixed", "u.n.uuu.....n.u", 1, 15},
};

TEST(CellSearch, FindsExactlyTheCellsNotYetUpdatedInScanOrder) {
    for (const SearchCase& c : kCases) {
        const std::vector<Cell> row = row_of(c.row);
        const std::vector<uint64_t> expected = one_by_one(row, c.from, c.to);
        EXPECT_EQ(searched<1>(row, c.from, c.to), expected) << c.name;
        const std::vector<uint64_t> reversed(expected.rbegin(), expected.rend());
        EXPECT_EQ(searched<-1>(row, c.from, c.to), reversed) << c.name;
    }
}

TEST(CellSearch, ReadsTheRowAsItIsWhenCalled) {
    // A rule that moves a material further along the row marks it updated: the next search
    // passes over it; one that writes a not-yet-updated cell ahead gets it run.
    std::vector<Cell> row = row_of("n...n...n");
    const CellSpan cells{0, 9};
    uint64_t x = 0;
    ASSERT_TRUE(to_next_not_updated<1>(row.data(), cells, x));
    EXPECT_EQ(x, 0u);
    row[4] = kUpdated;
    row[6] = kNotUpdated;
    x = 1;
    ASSERT_TRUE(to_next_not_updated<1>(row.data(), cells, x));
    EXPECT_EQ(x, 6u);
    x = 8;
    ASSERT_TRUE(to_next_not_updated<-1>(row.data(), cells, x));
    EXPECT_EQ(x, 8u);
    row[8] = kEmptyTagZero;
    ASSERT_TRUE(to_next_not_updated<-1>(row.data(), cells, x));
    EXPECT_EQ(x, 6u);
    row[6] = kUpdated;
    row[0] = kUpdated;
    x = 5;
    EXPECT_FALSE(to_next_not_updated<-1>(row.data(), cells, x));
}

}  // namespace
}  // namespace duskmire
