#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace duskmire {

using ChaChaState = std::array<uint32_t, 16>;

// The ChaCha block function: `rounds` rounds (20 for ChaCha20, 12 for ChaCha12) over the input
// state, then the input added word by word.
ChaChaState chacha_block(const ChaChaState& input, int rounds);

class ChaChaStreamCache;

// Seeded random generator: ChaCha with 12 rounds, a 64-bit block counter starting at 0 and
// stream 0. A 64-bit draw is two consecutive 32-bit draws, the first as the low half.
class ChaCha12Rng {
public:
    // The 32-byte key is eight words from a PCG32 sequence started at `seed`.
    explicit ChaCha12Rng(uint64_t seed);
    explicit ChaCha12Rng(const std::array<uint32_t, 8>& key);
    // The same generator, reading its blocks from `cache` (which it starts on `seed`) instead
    // of making them: the same numbers, made once for every generator of that seed that uses
    // the cache. The cache must outlive the generator and stay on its thread.
    ChaCha12Rng(uint64_t seed, ChaChaStreamCache& cache);

    uint32_t next_u32() {
        if (index_ == kBufferWords) refill();
        return blocks_[index_++];
    }

    // Whether the next 64-bit draw comes from the words at hand, without making blocks.
    bool has_buffered_u64() const { return index_ + 2 <= kBufferWords; }

    uint64_t next_u64() {
        const uint64_t low = next_u32();
        const uint64_t high = next_u32();
        return low | (high << 32);
    }

    // Blocks are made four at a time (consecutive counters, side by side in vector lanes) and
    // handed out in counter order, so the words drawn are those of one block after another.
    static constexpr uint32_t kBlocksPerRefill = 4;
    static constexpr uint32_t kBufferWords = 16 * kBlocksPerRefill;

private:
    friend class ChaChaStreamCache;

    void refill();
    // Makes the next four blocks into `out` and moves the counter past them.
    void make_blocks(uint32_t* out);
    uint64_t block_counter() const;

    ChaChaState input_{};  // the next block's input; words 12 and 13 hold its counter
    std::array<uint32_t, kBufferWords> blocks_{};
    uint32_t index_ = kBufferWords;
    ChaChaStreamCache* cache_ = nullptr;
};

// The words of one ChaCha12 stream, made once and handed out again: generators of one seed
// that run one after another on one thread (the material step's region tasks of a tick, which
// all draw the same numbers) read the blocks an earlier one made instead of making them again.
// Used by one thread at a time.
class ChaChaStreamCache {
public:
    // Starts over on `seed`'s stream, unless the cache holds that stream already.
    void use_seed(uint64_t seed);

    // The four blocks from `first_block` on (a multiple of four), made when first asked for.
    const uint32_t* blocks(uint64_t first_block);

private:
    bool has_seed_ = false;
    uint64_t seed_ = 0;
    ChaCha12Rng source_{0};  // makes the blocks after the last one kept
    std::vector<uint32_t> words_;
};

}  // namespace duskmire
