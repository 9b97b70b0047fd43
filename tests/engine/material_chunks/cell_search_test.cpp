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

// A row with `kMargin` cells on each side that the bits' reads may pass over, so that reading
// past the span stays inside the row; the margins hold cells to run, which must not be found.
constexpr uint64_t kMargin = 16;
std::vector<Cell> padded(const std::string& text) {
    std::vector<Cell> row(kMargin, kNotUpdated);
    const std::vector<Cell> inner = row_of(text);
    row.insert(row.end(), inner.begin(), inner.end());
    row.insert(row.end(), kMargin, kNotUpdated);
    return row;
}

// Every cell that `CellsToRun` finds in [from, to) of a padded row, as the scan takes them:
// after each one the cells a rule may have written are read again.
template <int kStep>
std::vector<uint64_t> to_run(const std::vector<Cell>& row, uint64_t from, uint64_t to) {
    std::vector<uint64_t> found;
    CellsToRun<kStep> cells(row.data(), CellSpan{from + kMargin, to + kMargin});
    for (uint64_t x = 0; cells.next(x);) {
        found.push_back(x - kMargin);
        cells.reread_after(x);
    }
    return found;
}

// A pattern repeated to `length` cells.
std::string repeated(const std::string& pattern, size_t length) {
    std::string text;
    while (text.size() < length) text += pattern;
    text.resize(length);
    return text;
}

TEST(CellsToRun, FindsExactlyTheCellsNotYetUpdatedInScanOrder) {
    // The cases above, and spans of one, two and three windows of 64 cells, with hits on the
    // windows' edges.
    std::vector<SearchCase> cases(std::begin(kCases), std::end(kCases));
    const std::string sparse = repeated("..n.u...n", 200);
    const std::string edges = repeated(std::string(63, '.') + "nn", 200);
    const std::string full = repeated("n", 200);
    cases.push_back({"one window", sparse.c_str(), 0, 64});
    cases.push_back({"two windows", sparse.c_str(), 3, 71});
    cases.push_back({"window edges", edges.c_str(), 0, 194});
    cases.push_back({"window edges shifted", edges.c_str(), 1, 130});
    cases.push_back({"every cell of three windows", full.c_str(), 5, 190});
    for (const SearchCase& c : cases) {
        const std::vector<Cell> row = padded(c.row);
        const std::vector<uint64_t> expected = one_by_one(row_of(c.row), c.from, c.to);
        EXPECT_EQ(to_run<1>(row, c.from, c.to), expected) << c.name;
        const std::vector<uint64_t> reversed(expected.rbegin(), expected.rend());
        EXPECT_EQ(to_run<-1>(row, c.from, c.to), reversed) << c.name;
    }
}

TEST(CellsToRun, FollowsTheWritesItIsToldOf) {
    // Cells within reach of a rule's cell are read again after it; one written further on is
    // seen once `reread_from` reads from there; one that no longer has to run is passed over.
    std::vector<Cell> row = padded(repeated("n......", 100));
    const auto at = [&row](uint64_t x) -> Cell& { return row[x + kMargin]; };
    CellsToRun<1> cells(row.data(), CellSpan{kMargin, 100 + kMargin});
    std::vector<uint64_t> found;
    uint64_t x = 0;
    ASSERT_TRUE(cells.next(x));
    EXPECT_EQ(x - kMargin, 0u);
    at(3) = kNotUpdated;  // within reach of cell 0, and 6 within reach of cell 3
    at(6) = kNotUpdated;
    at(14) = kUpdated;
    for (int i = 0; i < 4; ++i) {
        cells.reread_after(x);
        ASSERT_TRUE(cells.next(x));
        found.push_back(x - kMargin);
    }
    EXPECT_EQ(found, (std::vector<uint64_t>{3, 6, 7, 14}));
    cells.pass();  // 14 no longer has to run
    ASSERT_TRUE(cells.next(x));
    EXPECT_EQ(x - kMargin, 21u);
    // From 22 on, as after a run of cells taken in one go up to 22: 23 is read again, 25 then
    // within reach of 23, and 28, read again after 25, no longer runs.
    at(23) = kNotUpdated;
    at(25) = kNotUpdated;
    at(28) = kUpdated;
    cells.reread_at(22 + kMargin);
    found.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cells.next(x));
        found.push_back(x - kMargin);
        cells.reread_after(x);
    }
    EXPECT_EQ(found, (std::vector<uint64_t>{23, 25, 35}));
    cells.reread_at(70 + kMargin);  // past the first window
    ASSERT_TRUE(cells.next(x));
    EXPECT_EQ(x - kMargin, 70u);
    at(80) = kNotUpdated;
    cells.reread_from(78 + kMargin);
    ASSERT_TRUE(cells.next(x));
    EXPECT_EQ(x - kMargin, 80u);
    cells.reread_from(100 + kMargin);  // the span's end
    EXPECT_FALSE(cells.next(x));

    std::vector<Cell> left = padded(repeated("n..", 70));
    CellsToRun<-1> back(left.data(), CellSpan{kMargin, 70 + kMargin});
    ASSERT_TRUE(back.next(x));
    EXPECT_EQ(x - kMargin, 69u);
    left[kMargin + 66] = kUpdated;
    left[kMargin + 67] = kNotUpdated;
    back.reread_after(x);
    ASSERT_TRUE(back.next(x));
    EXPECT_EQ(x - kMargin, 67u);
    back.reread_from(kMargin + 1);
    ASSERT_TRUE(back.next(x));
    EXPECT_EQ(x - kMargin, 0u);
    back.reread_after(x);
    EXPECT_FALSE(back.next(x));
}

}  // namespace
}  // namespace duskmire
