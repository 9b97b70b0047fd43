/*
 * Pins how KeyedStore hands out keys: they count up from 0, and a freed key is used again before a
 * new one is added. Asking for a free or missing key yields an empty result.
 */
#include "platform/keyed_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace duskmire {
namespace {

TEST(KeyedStoreTest, InsertAppendsWhileNothingIsFree) {
    KeyedStore<std::string> store;
    EXPECT_EQ(store.insert("a"), 0u);
    EXPECT_EQ(store.insert("b"), 1u);
    EXPECT_EQ(store.insert("c"), 2u);
    EXPECT_EQ(store.keys(), (std::vector<size_t>{0, 1, 2}));
}

TEST(KeyedStoreTest, InsertReusesTheMostRecentlyFreedEntry) {
    KeyedStore<std::string> store;
    for (const char* name : {"a", "b", "c", "d"}) store.insert(name);
    EXPECT_EQ(store.take(1), "b");
    EXPECT_EQ(store.take(3), "d");
    EXPECT_EQ(store.keys(), (std::vector<size_t>{0, 2}));
    // Key 1 was freed before key 3, so 3 comes back first and then 1. With nothing left free, the
    // next insert appends at 4.
    EXPECT_EQ(store.insert("e"), 3u);
    EXPECT_EQ(store.insert("f"), 1u);
    EXPECT_EQ(store.insert("g"), 4u);
    EXPECT_EQ(*store.get(1), "f");
    EXPECT_EQ(store.size(), 5u);
}

TEST(KeyedStoreTest, TakingAFreeOrMissingKeyGivesNothing) {
    KeyedStore<int> store;
    store.insert(5);
    EXPECT_EQ(store.take(0), 5);
    EXPECT_EQ(store.take(0), std::nullopt);
    EXPECT_EQ(store.take(9), std::nullopt);
    EXPECT_EQ(store.get(0), nullptr);
    EXPECT_TRUE(store.empty());
}

}  // namespace
}  // namespace duskmire
