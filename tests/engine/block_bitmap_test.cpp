/*
 * Checks the block bitmap's geometry, bit and range changes, first-fit search and record of
 * changed pages. The operations share a hint, where the next search starts, and a full flag, which
 * cuts searches short until a bit is freed. Setting a bit moves the hint behind it and clearing
 * moves the hint onto it, so the order of calls decides what a search finds. Fixed examples pin
 * down the edges, and a random test then compares every search with a plain bit-by-bit reference
 * that keeps its own hint and flag.
 */
#include "engine/block_bitmap.h"

#include <gtest/gtest.h>

#include <random>

using namespace EFS;

namespace {

// The first fit search written the plain way, bit by bit, as the reference for the real one.
int64_t ReferenceFindFree(const std::vector<bool>& bits, uint64_t& hint, bool& full, int64_t wanted, int64_t& run) {
  const uint64_t count = bits.size();
  run = -1;
  // A refusal here leaves the hint alone and reports a run of -1, which tells it apart from a
  // search that found nothing.
  if (full || static_cast<uint64_t>(wanted) > count) return -1;
  // There are at most two passes, from the hint and then from bit 0. The second covers the whole
  // bitmap, so a free run lying across the hint is found too.
  for (uint64_t start = hint;; start = 0) {
    run = -1;
    int64_t length = 0;
    uint64_t runStart = 0;
    uint64_t set = 0;
    for (uint64_t i = start; i < count; ++i) {
      if (bits[i]) {
        ++set;
        // Only a run ended by a set bit is reported. With 12 bits and just bit 5 set, a search for
        // 7 gives 5, although the 6 free bits at the end are longer.
        run = length;
        length = 0;
      } else {
        if (length == 0) runStart = i;
        if (++length == wanted) {
          run = length;
          // The search itself sets no bits. It only moves the hint behind the run, and the caller
          // marks the blocks used.
          hint = runStart + static_cast<uint64_t>(wanted);
          return static_cast<int64_t>(runStart);
        }
      }
    }
    // Only a pass from bit 0 has seen every bit, so only that pass may declare the bitmap full.
    if (start == 0) {
      full = set == count;
      return -1;
    }
    hint = 0;
  }
}

}  // namespace

TEST(BlockBitmap, GeometryFollowsTheBitCount) {
  const struct {
    uint16_t pageSize;
    uint64_t bits;
    uint32_t byteSize;
    uint16_t pages;
  } cases[] = {
      {4096, 33, 8, 1},       {4096, 32, 4, 1},       {4096, 10000, 1252, 1},
      {4096, 32768, 4096, 1}, {4096, 32769, 4100, 2}, {4096, 8355840, 1044480, 255},
      {1024, 0, 0, 0},
  };
  // Sizes are rounded up to whole 32-bit words: 33 bits take 2 words or 8 bytes, and 10000 bits
  // take 313 words or 1252 bytes. One bit more than 32768 adds a word, and with it a second page
  // of 4096 bytes.
  for (const auto& c : cases) {
    TBlockBitmap bitmap(c.pageSize, c.bits);
    EXPECT_EQ(bitmap.ByteSize(), c.byteSize) << c.bits << " bits";
    EXPECT_EQ(bitmap.PageCount(), c.pages) << c.bits << " bits";
    EXPECT_EQ(bitmap.BitCount(), c.bits);
    EXPECT_EQ(bitmap.Hint(), 0u);
    EXPECT_FALSE(bitmap.IsFull());
  }
  EXPECT_THROW(TBlockBitmap(0, 100), TBlockBitmap::Err);
  EXPECT_THROW(TBlockBitmap(4096, uint64_t{1} << 40), TBlockBitmap::Err) << "an image of more than 32-bit bytes";
  try {
    // These bits need 2^29 bytes, which fit in 32 bits, but at 512 bytes a page that makes 2^20
    // pages, too many for a 16-bit count.
    TBlockBitmap(512, uint64_t{1} << 32);
    FAIL() << "more pages than the page count holds";
  } catch (const EFException& error) {
    EXPECT_EQ(error.Message, u"Could not allocate memory for bitmap!");
  }
}

TEST(BlockBitmap, BitsStayWithinTheCountAndMoveTheHint) {
  TBlockBitmap bitmap(4096, 33);
  EXPECT_TRUE(bitmap.SetBit(32));
  EXPECT_FALSE(bitmap.SetBit(33));
  EXPECT_FALSE(bitmap.ClearBit(33));
  EXPECT_FALSE(bitmap.TestBit(33));
  EXPECT_TRUE(bitmap.TestBit(32));
  EXPECT_EQ(bitmap.Hint(), 33u);
  EXPECT_EQ(bitmap.Image()[4], 0x01) << "bit 32 is bit 0 of byte 4";

  EXPECT_TRUE(bitmap.SetBit(9));
  EXPECT_EQ(bitmap.Image()[1], 0x02);
  EXPECT_TRUE(bitmap.SetBit(9)) << "setting a set bit still succeeds";
  EXPECT_TRUE(bitmap.ClearBit(9));
  EXPECT_EQ(bitmap.Hint(), 9u);
  EXPECT_FALSE(bitmap.TestBit(9));

  EXPECT_TRUE(bitmap.ClearRange(30, 3)) << "a range that ends at the bit count";
  EXPECT_FALSE(bitmap.TestBit(32));
  // The hint ends on the last bit cleared, 30 + 3 - 1 = 32, not on the first bit of the range.
  EXPECT_EQ(bitmap.Hint(), 32u);
  EXPECT_FALSE(bitmap.ClearRange(31, 3));
  EXPECT_FALSE(bitmap.ClearRange(1, UINT64_MAX)) << "no overflow of first + count";
  EXPECT_EQ(bitmap.Hint(), 32u) << "a refused range changes nothing";
}

TEST(BlockBitmap, FindFreeExamples) {
  // A bitmap of 12 bits with only bit 5 set.
  TBlockBitmap bitmap(4096, 12);
  bitmap.SetBit(5);
  bitmap.ClearRange(0, 0);  // hint back to 0

  // The steps share one bitmap and depend on their order, since each search starts from the hint
  // the previous one left. No step sets a bit, which is why bit 0 can be found twice.
  const struct {
    int64_t wanted;
    int64_t found;
    int64_t run;
    uint64_t hintAfter;
  } steps[] = {
      {0, -1, -1, 0}, {13, -1, -1, 0}, {7, -1, 5, 0},  // the run of 5 before bit 5 is reported for a shorter retry
      {5, 0, 5, 5},   {6, 6, 6, 12},   {1, 0, 1, 1},   // from the hint at the end, the search wraps to bit 0
  };
  for (const auto& step : steps) {
    // A value no search here returns, so a run left unwritten would show.
    int64_t run = 99;
    EXPECT_EQ(bitmap.FindFree(step.wanted, &run), step.found) << "wanted " << step.wanted;
    EXPECT_EQ(run, step.run) << "wanted " << step.wanted;
    EXPECT_EQ(bitmap.Hint(), step.hintAfter) << "wanted " << step.wanted;
  }
  EXPECT_EQ(bitmap.FindFree(3), 1) << "the run is optional";
}

TEST(BlockBitmap, FullFlagStopsSearchesUntilABitIsFreed) {
  // 70 bits end inside the third word, so the spare bits behind bit 69 must not be taken for free
  // ones.
  TBlockBitmap bitmap(4096, 70);
  for (uint64_t bit = 0; bit < 70; ++bit) bitmap.SetBit(bit);
  int64_t run = 0;
  EXPECT_EQ(bitmap.FindFree(1, &run), -1);
  EXPECT_EQ(run, 0) << "the last set bit had no free bit before it";
  EXPECT_TRUE(bitmap.IsFull());
  EXPECT_EQ(bitmap.FindFree(1, &run), -1);
  EXPECT_EQ(run, -1) << "a full bitmap answers without searching";

  bitmap.ClearBit(64);
  EXPECT_FALSE(bitmap.IsFull());
  EXPECT_EQ(bitmap.FindFree(1), 64);
}

TEST(BlockBitmap, FindFreeAgreesWithABitByBitSearch) {
  std::mt19937_64 random(20240611);
  for (int round = 0; round < 300; ++round) {
    const uint64_t count = 1 + random() % 600;
    TBlockBitmap bitmap(4096, count);
    std::vector<bool> bits(count);
    // Long stretches of set and of free bits, so whole bytes are passed over in both states.
    const unsigned density = random() % 4;
    for (uint64_t i = 0; i < count;) {
      const uint64_t stretch = 1 + random() % 40;
      // Density 0 leaves the whole bitmap free, and density 3 sets about three stretches in four.
      const bool set = random() % 4 < density;
      for (uint64_t j = i; j < std::min(count, i + stretch); ++j) {
        bits[j] = set;
        if (set) bitmap.SetBit(j);
      }
      i += stretch;
    }
    uint64_t hint = random() % (count + 1);
    bool full = false;
    // An empty range changes no bit but moves the hint. It is needed because the SetBit calls
    // above moved the bitmap's hint, and both searches must start from the same place. A hint
    // equal to count is allowed.
    bitmap.ClearRange(hint, 0);
    for (int search = 0; search < 5; ++search) {
      const int64_t wanted = 1 + static_cast<int64_t>(random() % 48);
      int64_t run = 0, expectedRun = 0;
      const int64_t expected = ReferenceFindFree(bits, hint, full, wanted, expectedRun);
      ASSERT_EQ(bitmap.FindFree(wanted, &run), expected) << "round " << round << " wanted " << wanted;
      ASSERT_EQ(run, expectedRun) << "round " << round << " wanted " << wanted;
      ASSERT_EQ(bitmap.Hint(), hint) << "round " << round;
      if (expected >= 0) {
        // Setting the bits in ascending order leaves the bitmap's hint at expected + wanted, the
        // value the reference is given below.
        for (int64_t j = expected; j < expected + wanted; ++j) bits[j] = true, bitmap.SetBit(j);
        hint = static_cast<uint64_t>(expected + wanted);
      }
    }
  }
}

TEST(BlockBitmap, RemembersWhichPagesChanged) {
  // Page size 1024: a page holds the words of 8192 bits.
  TBlockBitmap bitmap(1024, 20000);
  ASSERT_EQ(bitmap.PageCount(), 3);
  for (uint16_t page = 0; page < 3; ++page) EXPECT_FALSE(bitmap.IsPageDirty(page));

  // Bit 8191 is the last of page 0, and bit 19999 lies in page 2. Clearing a bit that is already
  // clear still marks its page.
  bitmap.SetBit(8191);
  bitmap.ClearBit(19999);
  EXPECT_TRUE(bitmap.IsPageDirty(0));
  EXPECT_FALSE(bitmap.IsPageDirty(1));
  EXPECT_TRUE(bitmap.IsPageDirty(2));

  bitmap.ResetPageDirty(0);
  bitmap.ResetPageDirty(2);
  EXPECT_TRUE(bitmap.ClearRange(8192, 1));
  EXPECT_TRUE(bitmap.IsPageDirty(1));
  EXPECT_FALSE(bitmap.IsPageDirty(0));
  EXPECT_FALSE(bitmap.IsPageDirty(3)) << "no page beyond the count";

  bitmap.MarkAllDirty();
  for (uint16_t page = 0; page < 3; ++page) EXPECT_TRUE(bitmap.IsPageDirty(page));
}
