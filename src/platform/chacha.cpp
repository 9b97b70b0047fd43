/*
 * Produces a repeatable stream of 32-bit words from a seed or a 256-bit key. The key fills words 4
 * to 11 of the input state, and a draw that finds the buffer used up calls refill, which either
 * makes four blocks or copies them from a shared cache. The cache fills itself through a generator
 * of its own that has no cache, so the two never call each other in a loop. Both routes move the
 * counter in words 12 and 13 on by four.
 */
#include "platform/chacha.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace duskmire {
namespace {

inline void quarter_round(ChaChaState& s, int a, int b, int c, int d) {
    s[a] += s[b]; s[d] ^= s[a]; s[d] = std::rotl(s[d], 16);
    s[c] += s[d]; s[b] ^= s[c]; s[b] = std::rotl(s[b], 12);
    s[a] += s[b]; s[d] ^= s[a]; s[d] = std::rotl(s[d], 8);
    s[c] += s[d]; s[b] ^= s[c]; s[b] = std::rotl(s[b], 7);
}

// The state is stepped before each output, so the first key word already comes from the advanced
// state, not from the seed itself.
std::array<uint32_t, 8> pcg32_key(uint64_t state) {
    constexpr uint64_t kMultiplier = 6364136223846793005ull;
    constexpr uint64_t kIncrement = 11634580027462260723ull;
    std::array<uint32_t, 8> key{};
    for (uint32_t& word : key) {
        state = state * kMultiplier + kIncrement;
        const auto xorshifted = static_cast<uint32_t>(((state >> 18) ^ state) >> 27);
        // The top five bits give a rotation of 0 to 31.
        const auto rot = static_cast<int>(state >> 59);
        word = std::rotr(xorshifted, rot);
    }
    return key;
}

}  // namespace

ChaChaState chacha_block(const ChaChaState& input, int rounds) {
    ChaChaState s = input;
    // One pass is two rounds, columns then diagonals, so 12 rounds take six passes; an odd count
    // is rounded up to the next even one.
    for (int i = 0; i < rounds; i += 2) {
        quarter_round(s, 0, 4, 8, 12);
        quarter_round(s, 1, 5, 9, 13);
        quarter_round(s, 2, 6, 10, 14);
        quarter_round(s, 3, 7, 11, 15);
        quarter_round(s, 0, 5, 10, 15);
        quarter_round(s, 1, 6, 11, 12);
        quarter_round(s, 2, 7, 8, 13);
        quarter_round(s, 3, 4, 9, 14);
    }
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += input[i];
    return s;
}

ChaCha12Rng::ChaCha12Rng(uint64_t seed) : ChaCha12Rng(pcg32_key(seed)) {}

ChaCha12Rng::ChaCha12Rng(uint64_t seed, ChaChaStreamCache& cache) : ChaCha12Rng(seed) {
    cache_ = &cache;
    // Attached generators find their blocks by number alone, so one must not go on drawing after
    // the cache has moved to another seed.
    cache.use_seed(seed);
}

uint64_t ChaCha12Rng::block_counter() const {
    return static_cast<uint64_t>(input_[12]) | (static_cast<uint64_t>(input_[13]) << 32);
}

void ChaCha12Rng::refill() {
    if (cache_ != nullptr) {
        const uint64_t counter = block_counter();
        const uint32_t* words = cache_->blocks(counter);
        // Copied because the pointer leads into a vector that may reallocate when the cache next
        // grows.
        std::copy(words, words + kBufferWords, blocks_.begin());
        const uint64_t next = counter + kBlocksPerRefill;
        input_[12] = static_cast<uint32_t>(next);
        input_[13] = static_cast<uint32_t>(next >> 32);
    } else {
        make_blocks(blocks_.data());
    }
    index_ = 0;
}

void ChaChaStreamCache::use_seed(uint64_t seed) {
    if (has_seed_ && seed_ == seed) return;
    has_seed_ = true;
    seed_ = seed;
    source_ = ChaCha12Rng(seed);
    // Emptied together with the fresh source, whose counter is 0: the number of words kept must
    // stay 16 times the source's counter.
    words_.clear();
}

const uint32_t* ChaChaStreamCache::blocks(uint64_t first_block) {
    const uint64_t first_word = first_block * 16;
    // Blocks are kept without gaps from block 0. With 64 words held, asking for block 4 needs
    // words 64 to 127, so one pass adds them.
    while (words_.size() < first_word + ChaCha12Rng::kBufferWords) {
        const size_t end = words_.size();
        words_.resize(end + ChaCha12Rng::kBufferWords);
        source_.make_blocks(words_.data() + end);
    }
    return words_.data() + first_word;
}

ChaCha12Rng::ChaCha12Rng(const std::array<uint32_t, 8>& key) {
    // "expand 32-byte k"
    input_[0] = 0x61707865;
    input_[1] = 0x3320646e;
    input_[2] = 0x79622d32;
    input_[3] = 0x6b206574;
    for (std::size_t i = 0; i < key.size(); ++i) input_[4 + i] = key[i];
    // Words 12 and 13: the 64-bit block counter; 14 and 15: the stream, both start at 0.
}

void ChaCha12Rng::make_blocks(uint32_t* out) {
    // Four lanes, lane i computing the block of counter + i: the same additions, xors and
    // rotations as `chacha_block`, applied to four blocks at once.
    using Lanes = uint32_t __attribute__((vector_size(16)));
    static_assert(kBlocksPerRefill == 4);
    const uint64_t counter = static_cast<uint64_t>(input_[12]) |
                             (static_cast<uint64_t>(input_[13]) << 32);
    Lanes in[16];
    // Adding a scalar to a zero vector copies the word into all four lanes.
    for (int w = 0; w < 16; ++w) in[w] = Lanes{} + input_[w];
    for (uint32_t lane = 0; lane < 4; ++lane) {
        const uint64_t c = counter + lane;
        in[12][lane] = static_cast<uint32_t>(c);
        in[13][lane] = static_cast<uint32_t>(c >> 32);
    }
    Lanes x[16];
    for (int w = 0; w < 16; ++w) x[w] = in[w];
    const auto rotl = [](Lanes v, int n) { return (v << n) | (v >> (32 - n)); };
    const auto quarter = [&](int a, int b, int c, int d) {
        x[a] += x[b]; x[d] ^= x[a]; x[d] = rotl(x[d], 16);
        x[c] += x[d]; x[b] ^= x[c]; x[b] = rotl(x[b], 12);
        x[a] += x[b]; x[d] ^= x[a]; x[d] = rotl(x[d], 8);
        x[c] += x[d]; x[b] ^= x[c]; x[b] = rotl(x[b], 7);
    };
    for (int i = 0; i < 12; i += 2) {
        quarter(0, 4, 8, 12);
        quarter(1, 5, 9, 13);
        quarter(2, 6, 10, 14);
        quarter(3, 7, 11, 15);
        quarter(0, 5, 10, 15);
        quarter(1, 6, 11, 12);
        quarter(2, 7, 8, 13);
        quarter(3, 4, 9, 14);
    }
    for (int w = 0; w < 16; ++w) {
        const Lanes words = x[w] + in[w];
        // Each vector holds one word of four blocks, so this transposes them: word 5 of lane 2
        // goes to out[37].
        for (uint32_t lane = 0; lane < 4; ++lane) out[lane * 16 + w] = words[lane];
    }
    // Added in 64 bits so that the carry reaches word 13: 0xfffffffc + 4 leaves 0 in word 12 and 1
    // in word 13.
    const uint64_t next = counter + kBlocksPerRefill;
    input_[12] = static_cast<uint32_t>(next);
    input_[13] = static_cast<uint32_t>(next >> 32);
}

}  // namespace duskmire
