#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/material_chunks/update_region.h"
#include "engine/units.h"

namespace duskmire {

// A region task's private record of the cells it touched: 9 by 9 update regions starting one
// region above and left of the task's own, which is record (1, 1). Region origins are
// multiples of 64, so each record covers exactly one update region of one chunk; it keeps its
// rectangle in that chunk's local cells. Merged into the real regions after the buckets.
//
// Every write of a rule marks a cell, so a mark is short and free of branches: one lane-wise
// minimum of the record's four 16-bit bounds with the cell's (see `packed_`). A record reads
// out as the same `UpdateRegion` that widening an inactive region cell by cell gives.
class DirtyGrid {
public:
    static constexpr int64_t kSide = 9;

    int64_t origin_x = 0;  // world cell of record (0, 0)
    int64_t origin_y = 0;

    DirtyGrid(int64_t origin_x, int64_t origin_y) : origin_x(origin_x), origin_y(origin_y) {
        packed_.fill(kUnmarked);
    }

    // Record (col, row), both 0 to 8: inactive when nothing in it was marked.
    UpdateRegion record(int64_t col, int64_t row) const {
        const uint64_t packed = packed_[col + kSide * row];
        const auto lane = [packed](int i) { return (packed >> (16 * i)) & 0xFFFF; };
        UpdateRegion region;
        region.col = static_cast<uint64_t>(col);
        region.row = static_cast<uint64_t>(row);
        region.active = packed != kUnmarked;
        if (region.active) {
            region.min_x = lane(0);
            region.min_y = lane(1);
            region.max_x = MAX_LOCAL_CELL - lane(2);
            region.max_y = MAX_LOCAL_CELL - lane(3);
        }
        return region;
    }

    // Whether record (col, row) was marked: `record(col, row).active`, without reading it out.
    bool is_marked(int64_t col, int64_t row) const {
        return packed_[col + kSide * row] != kUnmarked;
    }

    // The marked records as bits: bit col + 9 * row of the two words, the first holding bits 0
    // to 63, so that they come out row by row, lowest bit first.
    using MarkedRecords = std::array<uint64_t, 2>;
    MarkedRecords marked_records() const {
        MarkedRecords marked{};
        for (size_t word = 0; word < marked.size(); ++word) {
            const size_t first = word * 64;
            const size_t count = std::min<size_t>(64, packed_.size() - first);
            uint64_t bits = 0;
            for (size_t i = 0; i < count; ++i) {
                bits |= uint64_t{packed_[first + i] != kUnmarked} << i;
            }
            marked[word] = bits;
        }
        return marked;
    }

    // Every record, row by row (record (col, row) at col + 9 * row).
    std::array<UpdateRegion, kSide * kSide> records() const {
        std::array<UpdateRegion, kSide * kSide> all;
        for (int64_t i = 0; i < kSide * kSide; ++i) all[i] = record(i % kSide, i / kSide);
        return all;
    }

    // Records the world cell (x, y) in the record that covers it; cells outside the 9 by 9
    // block are not recorded.
    [[gnu::always_inline]] void mark(int64_t x, int64_t y) {
        const int64_t col = floor_div(x - origin_x);
        const int64_t row = floor_div(y - origin_y);
        // One unsigned compare per axis: a negative column or row wraps to a huge one.
        if (static_cast<uint64_t>(col) >= kSide || static_cast<uint64_t>(row) >= kSide) return;
        widen(col + kSide * row, static_cast<uint64_t>(x) & MAX_LOCAL_CELL,
              static_cast<uint64_t>(y) & MAX_LOCAL_CELL);
    }

    // The cells of one chunk as the block sees them: a chunk-local cell (x, y) lies in record
    // ((x - first_x) / 64, (y - first_y) / 64), where (first_x, first_y) is the chunk-local
    // cell of record (0, 0) (negative when that record lies in a chunk before). The block of a
    // task starts a region before the task's region, on a multiple of 64 like every region, so
    // that record is the cell's region in the chunk, (x / 64, y / 64), moved by a fixed
    // `first_record`.
    struct ChunkFrame {
        int64_t first_x = 0;
        int64_t first_y = 0;
        int64_t first_record = 0;  // minus the record index of chunk-local region (0, 0)
    };
    ChunkFrame frame_of_chunk(int64_t chunk_origin_x, int64_t chunk_origin_y) const {
        const int64_t first_x = origin_x - chunk_origin_x;
        const int64_t first_y = origin_y - chunk_origin_y;
        return {first_x, first_y, -(floor_div(first_x) + kSide * floor_div(first_y))};
    }

    // `mark` of the chunk-local cell (x, y) of the chunk that `frame` describes, for a caller
    // that knows the cell lies inside the block (of a block whose origin is a multiple of 64):
    // no bounds test, no conversion.
    [[gnu::always_inline]] void mark_in_block(ChunkFrame frame, uint64_t x, uint64_t y) {
        widen(block_index(frame, x, y), x, y);
    }

    // `mark_in_block` of two cells, (ax, ay) and (bx, by): the two ends of a move, which
    // mostly lie in one record and then widen it once.
    [[gnu::always_inline]] void mark_two_in_block(ChunkFrame frame, uint64_t ax, uint64_t ay,
                                                  uint64_t bx, uint64_t by) {
        // Records start every 64 cells of the chunk, so two cells share one when their
        // coordinates differ only in the low six bits.
        if ((((ax ^ bx) | (ay ^ by)) >> 6) != 0) [[unlikely]] {
            mark_in_block(frame, ax, ay);
            mark_in_block(frame, bx, by);
            return;
        }
        widen_by(block_index(frame, ax, ay), min_lanes(lanes_of(ax, ay), lanes_of(bx, by)));
    }

    // `mark_in_block` of every cell from (first, y) to (last, y), first <= last: a record
    // widened by the two ends of its part of the span holds all of that part.
    void mark_span_in_block(ChunkFrame frame, uint64_t first, uint64_t last, uint64_t y) {
        constexpr uint64_t kLastInRecord = static_cast<uint64_t>(UPDATE_REGION_SIZE) - 1;
        for (;;) {
            // The cell's column in the block, whose records start every 64 columns.
            const uint64_t column = first - static_cast<uint64_t>(frame.first_x);
            const uint64_t record_last = first + (kLastInRecord - (column & kLastInRecord));
            mark_in_block(frame, first, y);
            if (record_last >= last) {
                mark_in_block(frame, last, y);
                return;
            }
            mark_in_block(frame, record_last, y);
            first = record_last + 1;
        }
    }

private:
    // An unmarked record: every lane above any cell's, and below 2^15 so that signed 16-bit
    // minima serve.
    static constexpr uint64_t kUnmarked = 0x7FFF7FFF7FFF7FFFu;
    static_assert(MAX_LOCAL_CELL < 0x7FFF, "a bound fits a lane");
    static constexpr uint64_t kTenBitLanes = MAX_LOCAL_CELL | MAX_LOCAL_CELL << 16;
    static_assert(MAX_LOCAL_CELL == 0x3FF, "a local cell is ten bits");

    static constexpr int64_t floor_div(int64_t offset) { return offset >> 6; }  // by 64

    // The record of chunk-local cell (x, y) of a block's chunk (see `mark_in_block`).
    [[gnu::always_inline]] static int64_t block_index(ChunkFrame frame, uint64_t x, uint64_t y) {
        return floor_div(static_cast<int64_t>(x)) + kSide * floor_div(static_cast<int64_t>(y)) +
               frame.first_record;
    }

    // A record's four lanes as one cell (x, y), both below 1024, makes them: (x, y, 1023 - x,
    // 1023 - y); with both below 1024, 1023 - v is v with its ten bits flipped. Lanes are
    // widened by lane-wise minima.
#if defined(__SSE2__)
    using Lanes = __m128i;  // the four lanes in the low half
    [[gnu::always_inline]] static Lanes lanes_of(uint64_t x, uint64_t y) {
        // Built in a vector register: (x, y) in the low half, copied to the high half and
        // flipped there.
        const __m128i cell = _mm_insert_epi16(_mm_cvtsi32_si128(static_cast<int>(x)),
                                              static_cast<int>(y), 1);
        return _mm_xor_si128(_mm_shuffle_epi32(cell, 0),
                             _mm_set_epi32(0, 0, static_cast<int>(kTenBitLanes), 0));
    }
    [[gnu::always_inline]] static Lanes min_lanes(Lanes a, Lanes b) { return _mm_min_epi16(a, b); }
    [[gnu::always_inline]] void widen_by(int64_t index, Lanes cell) {
        __m128i* const record = reinterpret_cast<__m128i*>(&packed_[index]);
        _mm_storel_epi64(record, _mm_min_epi16(_mm_loadl_epi64(record), cell));
    }
#else
    using Lanes = uint64_t;
    static Lanes lanes_of(uint64_t x, uint64_t y) {
        const uint64_t low = x | y << 16;
        return low | (low ^ kTenBitLanes) << 32;
    }
    static Lanes min_lanes(Lanes a, Lanes b) {
        uint64_t min = 0;
        for (int shift = 0; shift < 64; shift += 16) {
            min |= std::min((a >> shift) & 0xFFFF, (b >> shift) & 0xFFFF) << shift;
        }
        return min;
    }
    void widen_by(int64_t index, Lanes cell) { packed_[index] = min_lanes(packed_[index], cell); }
#endif

    // Widens record `index` by the chunk-local cell (x, y), both below 1024.
    [[gnu::always_inline]] void widen(int64_t index, uint64_t x, uint64_t y) {
        widen_by(index, lanes_of(x, y));
    }

    // Record (col, row) at col + 9 * row, as four 16-bit lanes from the lowest: min_x, min_y,
    // 1023 - max_x and 1023 - max_y, each widened by taking the smaller value.
    std::array<uint64_t, kSide * kSide> packed_;
};

// A task's marks of cells of one chunk that lie inside its grid's block, by chunk-local cell:
// the own-chunk access records its cells so.
struct BlockCellMarks {
    DirtyGrid& grid;
    DirtyGrid::ChunkFrame frame;
};

// Records a touched cell, given as its world cell and its cell (x, y) in its chunk: by world
// cell in a grid, by chunk-local cell in a chunk's block marks.
[[gnu::always_inline]] inline void record_cell(DirtyGrid& grid, int64_t world_x, int64_t world_y,
                                               uint64_t, uint64_t) {
    grid.mark(world_x, world_y);
}
[[gnu::always_inline]] inline void record_cell(BlockCellMarks& marks, int64_t, int64_t,
                                               uint64_t x, uint64_t y) {
    marks.grid.mark_in_block(marks.frame, x, y);
}

// A cell to record, as its world cell and its cell in its chunk (see `record_cell`).
struct CellToRecord {
    int64_t world_x;
    int64_t world_y;
    uint64_t x;
    uint64_t y;
};

// `record_cell` of the two cells of a move.
[[gnu::always_inline]] inline void record_cells(DirtyGrid& grid, const CellToRecord& a,
                                                const CellToRecord& b) {
    grid.mark(a.world_x, a.world_y);
    grid.mark(b.world_x, b.world_y);
}
[[gnu::always_inline]] inline void record_cells(BlockCellMarks& marks, const CellToRecord& a,
                                                const CellToRecord& b) {
    marks.grid.mark_two_in_block(marks.frame, a.x, a.y, b.x, b.y);
}

}  // namespace duskmire
