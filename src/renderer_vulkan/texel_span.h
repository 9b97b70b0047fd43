// The columns of one texel row that matter to a draw: [first, end), empty when first == end.
// A value type, written by the pool task that fills its row and read by the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duskmire {

struct TexelSpan {
    uint32_t first = 0;
    uint32_t end = 0;
    bool empty() const { return first >= end; }
    friend bool operator==(const TexelSpan&, const TexelSpan&) = default;
};

// Merges rows into rectangles: for each run of consecutive rows [first_row, end_row) of the
// `rows` rows whose `span_of(row)` is the same and not empty, calls
// `emit(span, first_row, end_row)`, top to bottom. `span_of` is called once per row.
template <class SpanOf, class Emit>
void for_each_span_rectangle(size_t rows, SpanOf&& span_of, Emit&& emit) {
    if (rows == 0) return;
    size_t row = 0;
    TexelSpan span = span_of(size_t{0});
    while (row < rows) {
        size_t end = row + 1;
        TexelSpan next{};
        while (end < rows && (next = span_of(end)) == span) ++end;
        if (!span.empty()) emit(span, row, end);
        row = end;
        span = next;
    }
}

}  // namespace duskmire
