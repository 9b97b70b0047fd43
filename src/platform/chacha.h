#pragma once

#include <array>
#include <cstdint>

namespace duskmire {

using ChaChaState = std::array<uint32_t, 16>;

// The ChaCha block function: `rounds` rounds (20 for ChaCha20, 12 for ChaCha12) over the input
// state, then the input added word by word.
ChaChaState chacha_block(const ChaChaState& input, int rounds);

// Seeded random generator: ChaCha with 12 rounds, a 64-bit block counter starting at 0 and
// stream 0. A 64-bit draw is two consecutive 32-bit draws, the first as the low half.
class ChaCha12Rng {
public:
    // The 32-byte key is eight words from a PCG32 sequence started at `seed`.
    explicit ChaCha12Rng(uint64_t seed);
    explicit ChaCha12Rng(const std::array<uint32_t, 8>& key);

    uint32_t next_u32() {
        if (index_ == kBufferWords) refill();
        return blocks_[index_++];
    }

    uint64_t next_u64() {
        const uint64_t low = next_u32();
        const uint64_t high = next_u32();
        return low | (high << 32);
    }

private:
    // Blocks are made four at a time (consecutive counters, side by side in vector lanes) and
    // handed out in counter order, so the words drawn are those of one block after another.
    static constexpr uint32_t kBlocksPerRefill = 4;
    static constexpr uint32_t kBufferWords = 16 * kBlocksPerRefill;
    void refill();

    ChaChaState input_{};  // the next block's input; words 12 and 13 hold its counter
    std::array<uint32_t, kBufferWords> blocks_{};
    uint32_t index_ = kBufferWords;
};

}  // namespace duskmire
