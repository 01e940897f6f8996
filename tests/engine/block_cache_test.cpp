/*
 * Checks a cache that finds blocks by number, lists them in insertion order and owns them from Put
 * until they are taken out. A look-up leaves the block inside, taking it passes ownership to the
 * caller, and Remove and Clear drop blocks from the cache. Blocks are compared by pointer, so the
 * tests see which of two blocks with the same number is meant.
 */
#include "engine/block_cache.h"

#include <gtest/gtest.h>

using namespace EFS;

namespace {
constexpr uint16_t kBlockSize = 4096;
}

TEST(BlockCache, FindsTakesAndRemovesByNumber) {
  TBlockCache cache;
  TBlock* seven = new TBlock(kBlockSize, 7);
  cache.Put(new TBlock(kBlockSize, 3));
  cache.Put(seven);
  cache.Put(new TBlock(kBlockSize, 11));
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_TRUE(cache.Contains(7));
  EXPECT_FALSE(cache.Contains(8));

  EXPECT_EQ(cache.Get(false, 7), seven);
  EXPECT_EQ(cache.Count(), 3u) << "a look-up leaves the block in the cache";
  EXPECT_EQ(cache.Get(true, 8), nullptr);
  EXPECT_EQ(cache.Count(), 3u) << "taking an absent number changes nothing";

  // Taking a block makes the caller its owner, so the unique_ptr has to destroy it.
  std::unique_ptr<TBlock> taken(cache.Get(true, 7));
  EXPECT_EQ(taken.get(), seven);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_FALSE(cache.Contains(7));

  cache.Remove(99);
  EXPECT_EQ(cache.Count(), 2u) << "removing an absent number does nothing";
  cache.Remove(3);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_FALSE(cache.Contains(3));
}

TEST(BlockCache, ADuplicateNumberIsCountedButTheEarlierBlockKeepsBeingFound) {
  TBlockCache cache;
  TBlock* earlier = new TBlock(kBlockSize, 5);
  TBlock* later = new TBlock(kBlockSize, 5);
  cache.Put(earlier);
  cache.Put(later);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.Get(false, 5), earlier);
  // Remove acts on the block that look-ups find, here the earlier one. That pointer must not be
  // used afterwards.
  cache.Remove(5);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Blocks(), std::vector<TBlock*>{later}) << "the later block stays, to be destroyed by Clear";
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_TRUE(cache.Blocks().empty());
}

TEST(BlockCache, ListsBlocksInInsertionOrderAndPinsOnLookUp) {
  TBlockCache cache;
  std::vector<TBlock*> blocks;
  // The numbers are out of order on purpose: a list sorted by number would start with 2 instead of
  // 40.
  for (uint64_t number : {40, 2, 17}) {
    blocks.push_back(new TBlock(kBlockSize, number));
    cache.Put(blocks.back());
  }
  EXPECT_EQ(cache.Blocks(), blocks);

  TBlock* pinned = cache.GetPinned(2);
  ASSERT_EQ(pinned, blocks[1]);
  // GetPinned raises the pin count from 0 to 1. For an absent number it returns null and creates
  // no block.
  EXPECT_EQ(pinned->Pins(), 1);
  EXPECT_EQ(cache.GetPinned(3), nullptr);
  // The cache is destroyed with two blocks still in it: they go with it (checked by LeakSanitizer).
}
