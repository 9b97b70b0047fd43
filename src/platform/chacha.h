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
        if (index_ == kWordsPerBlock) refill();
        return block_[index_++];
    }

    uint64_t next_u64() {
        const uint64_t low = next_u32();
        const uint64_t high = next_u32();
        return low | (high << 32);
    }

private:
    static constexpr uint32_t kWordsPerBlock = 16;
    void refill();

    ChaChaState input_{};
    ChaChaState block_{};
    uint32_t index_ = kWordsPerBlock;
};

}  // namespace duskmire
