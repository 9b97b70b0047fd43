/*
 * Checks the borrowing rules of Shared: copied handles see one value, readers may overlap, and a
 * writer must be alone. A guard holds its borrow until it is destroyed, so scope decides what
 * overlaps, and a conflict ends the process.
 */
#include "platform/shared.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(SharedTest, HandlesShareOneValue) {
    auto first = Shared<std::string>::make("dirt");
    const auto second = first;
    // The temporary guard dies at the end of this statement, which lets the borrow on the next
    // line succeed.
    second.borrow_mut()->append("-wall");
    EXPECT_EQ(*first.borrow(), "dirt-wall");
    EXPECT_EQ(first.use_count(), 2);
}

TEST(SharedTest, ReadingBorrowsCoexist) {
    const auto value = Shared<int>::make(7);
    const auto a = value.borrow();
    const auto b = value.borrow();
    EXPECT_EQ(*a + *b, 14);
}

TEST(SharedTest, GuardsReleaseAtScopeEnd) {
    const auto value = Shared<int>::make(1);
    { auto writer = value.borrow_mut(); *writer = 2; }
    { const auto reader = value.borrow(); EXPECT_EQ(*reader, 2); }
    auto writer = value.borrow_mut();
    *writer = 3;
    auto moved = std::move(writer);  // the moved-from guard releases nothing
    EXPECT_EQ(*moved, 3);
}

TEST(SharedDeathTest, ConflictingBorrowsAreFatal) {
    const auto value = Shared<int>::make(0);
    // Both guards are named so that the first is still held when the second is requested.
    EXPECT_DEATH({ const auto r = value.borrow(); auto w = value.borrow_mut(); }, "already borrowed");
    EXPECT_DEATH({ auto w = value.borrow_mut(); auto w2 = value.borrow_mut(); }, "already borrowed");
    EXPECT_DEATH({ auto w = value.borrow_mut(); const auto r = value.borrow(); },
                 "already mutably borrowed");
}

}  // namespace
}  // namespace duskmire
