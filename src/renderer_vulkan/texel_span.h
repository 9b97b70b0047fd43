// The columns of one texel row that matter to a draw: [first, end), empty when first == end.
// A value type, written by the pool task that fills its row and read by the main thread.
#pragma once

#include <cstdint>

namespace duskmire {

struct TexelSpan {
    uint32_t first = 0;
    uint32_t end = 0;
    bool empty() const { return first >= end; }
    friend bool operator==(const TexelSpan&, const TexelSpan&) = default;
};

}  // namespace duskmire
