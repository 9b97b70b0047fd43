/*
 * Runs fatal in a child process, whose standard error must begin with the message and a newline.
 */
#include "platform/fatal.h"

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(FatalDeathTest, PrintsTheMessageAndAborts) {
    EXPECT_DEATH(fatal("Tried to overwrite chunk ChunkPosition { x: 3, y: 3 }"),
                 "^Tried to overwrite chunk ChunkPosition \\{ x: 3, y: 3 \\}\n");
}

}  // namespace
}  // namespace duskmire
