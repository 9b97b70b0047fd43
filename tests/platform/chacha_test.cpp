/*
 * Checks the ChaCha generator from the inside out. The block function is first held against a
 * published vector, and then serves as the reference for the stream of the 12-round generator. The
 * remaining tests cover how draws of 32 and 64 bits use up the buffered words, how seeds behave,
 * and that a shared stream cache changes no output.
 */
#include "platform/chacha.h"

#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

// The ChaCha20 block function test vector of RFC 8439, section 2.3.2.
TEST(ChaChaTest, BlockFunctionMatchesTheRfcVector) {
    // Four fixed words, eight key words, then the block counter and three nonce words.
    ChaChaState input = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574,
                         0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c,
                         0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c,
                         0x00000001, 0x09000000, 0x4a000000, 0x00000000};
    const ChaChaState expected = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                                  0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                                  0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                  0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
    EXPECT_EQ(chacha_block(input, 20), expected);
}

TEST(ChaChaTest, GeneratorStreamsTwelveRoundBlocksWithA64BitCounter) {
    const std::array<uint32_t, 8> key = {1, 2, 3, 4, 5, 6, 7, 8};
    ChaCha12Rng rng(key);
    // Words 12 and 13 form the counter. Ten blocks only move the low word, so the high one stays
    // 0.
    ChaChaState input = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, 1, 2, 3, 4, 5, 6, 7, 8,
                         0, 0, 0, 0};
    for (uint32_t block = 0; block < 10; ++block) {  // several refills of the buffer
        input[12] = block;
        const ChaChaState expected = chacha_block(input, 12);
        for (uint32_t word : expected) EXPECT_EQ(rng.next_u32(), word);
    }
}

TEST(ChaChaTest, A64BitDrawIsTwo32BitDrawsLowFirst) {
    ChaCha12Rng words(42);
    ChaCha12Rng wide(42);
    for (int i = 0; i < 40; ++i) {  // crosses block boundaries, including mid-draw
        // One extra word makes the position odd: 14 words are used by then, this takes the 15th,
        // and the next wide draw joins the last word of one 16-word block with the first of the
        // next.
        if (i == 7) {
            words.next_u32();
            wide.next_u32();
        }
        // Separate statements fix the order of the two draws, which a single expression would
        // leave open.
        const uint64_t low = words.next_u32();
        const uint64_t high = words.next_u32();
        EXPECT_EQ(wide.next_u64(), low | (high << 32));
    }
}

TEST(ChaChaTest, KnowsWhetherTheNext64BitDrawIsAtHand) {
    constexpr uint32_t kWords = ChaCha12Rng::kBufferWords;
    ChaCha12Rng rng(7);
    EXPECT_FALSE(rng.has_buffered_u64());  // no block made yet
    rng.next_u32();
    for (uint32_t used = 1; used < kWords; ++used) {
        // With kWords - 1 words used, one is left, which is too few for a 64-bit draw.
        EXPECT_EQ(rng.has_buffered_u64(), used + 2 <= kWords) << used << " words used";
        rng.next_u32();
    }
    EXPECT_FALSE(rng.has_buffered_u64());
    // This draw refills the buffer and uses one word of it.
    rng.next_u32();
    EXPECT_TRUE(rng.has_buffered_u64());
}

TEST(ChaChaTest, SeedingIsDeterministicAndSeedsDiffer) {
    ChaCha12Rng a(1251252);
    ChaCha12Rng b(1251252);
    std::set<uint64_t> firsts;
    for (uint64_t seed : {0ull, 1ull, 2ull, 1251250ull, 1251252ull}) {
        firsts.insert(ChaCha12Rng(seed).next_u64());
    }
    // A set drops duplicates, so five entries mean five different first draws.
    EXPECT_EQ(firsts.size(), 5u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next_u64(), b.next_u64());
}

TEST(ChaChaTest, GeneratorsSharingAStreamCacheDrawWhatTheirOwnBlocksWouldGive) {
    ChaChaStreamCache cache;
    // Two generators of one seed, one after the other (the second reads the blocks the first
    // made, and goes beyond them), then another seed, then the first seed again.
    const std::pair<uint64_t, int> runs[] = {{30, 300}, {30, 700}, {31, 100}, {30, 50}};
    for (const auto& [seed, draws] : runs) {
        ChaCha12Rng cached(seed, cache);
        ChaCha12Rng own(seed);
        for (int i = 0; i < draws; ++i) {
            // Mixing widths takes 5 words every three draws, so 300 draws read 500 words and wide
            // draws also start at odd positions.
            if (i % 3 == 0) {
                ASSERT_EQ(cached.next_u32(), own.next_u32()) << seed << " draw " << i;
            } else {
                ASSERT_EQ(cached.next_u64(), own.next_u64()) << seed << " draw " << i;
            }
        }
    }
}

}  // namespace
}  // namespace duskmire
