// Every file of a folder far larger than the journal cache and the inode limit removed: a folder's
// blocks that the cache dropped are read again in runs, not one at a time, and the folder, its
// files and the free space come out whole after a remount.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

// Some 250 blocks of records, over 200 extents (the folder's blocks lie among its files' inode
// records), far above the cache and the limit below.
constexpr int kFiles = 2000;

TBlockManagerSettings SmallCaches() {
  TBlockManagerSettings settings = FastSettings();
  settings.Journal.CacheBlockLimit = 128;
  settings.InodeCacheLimit = 256;
  return settings;
}

WideString Name(int i) { return u"/many/f" + Platform::FromUtf8(std::to_string(i)); }

struct TRemovalOrder {
  const char* name;
  bool reverse;
  // The most reads of the folder's blocks and its files' the removals may take, 0 for no bound.
  // One at a time, the folder's blocks alone would be some 250 reads.
  int mostReads;
};

const TRemovalOrder kOrders[] = {
    {"InDirectoryOrder", false, kFiles / 64},
    {"InReverseOrder", true, 0},
};

void PrintTo(const TRemovalOrder& order, std::ostream* out) { *out << order.name; }

class EfsFolderRemoval : public TEfsTest, public ::testing::WithParamInterface<TRemovalOrder> {
 protected:
  EfsFolderRemoval() : TEfsTest(kEfsDefaultBlocks + kFiles * 2, SmallCaches()) {}
};

INSTANTIATE_TEST_SUITE_P(Orders, EfsFolderRemoval, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<TRemovalOrder>& info) { return info.param.name; });

TEST_P(EfsFolderRemoval, AFolderAboveEveryLimitEmptiedReadsEmptyAndGivesItsSpaceBack) {
  uint64_t freeBefore = 0;
  uint64_t total = 0;
  fs_.GetSpace(freeBefore, total);
  fs_.MakeDir(u"/many");
  for (int i = 0; i < kFiles; ++i) fs_.Close(fs_.Open(Name(i), 0x2A0, 0, odCreateNew, 0, 0));
  WriteFile(Name(kFiles), "the one file that stays");
  // The folder's blocks lie beyond its inode record, the journal and the bitmaps before it.
  fs_.Unmount();
  const uint64_t folderInode = CheckConsistency(container_, kEfsPassphrase).InodeOf.at("/many");
  MountFrom(fs_, container_, kEfsPassphrase, settings_);

  std::vector<int> order(kFiles);
  std::iota(order.begin(), order.end(), 0);
  if (GetParam().reverse) std::reverse(order.begin(), order.end());
  // The first removal loads the folder, which reads all of it.
  fs_.Remove(Name(order[0]));
  std::atomic<int> reads{0};
  container_.FailRead = [&](uint64_t offset, uint32_t) {
    if (offset / 4096 > folderInode) ++reads;
    return false;
  };
  for (size_t i = 1; i < order.size(); ++i) ASSERT_TRUE(fs_.Remove(Name(order[i]))) << order[i];
  fs_.Flush();
  container_.FailRead = nullptr;
  if (GetParam().mostReads > 0) {
    EXPECT_LE(reads.load(), GetParam().mostReads);
  }

  Remount();
  EXPECT_EQ(List(u"/many"), (std::vector<WideString>{u".", u"..", u"f2000"}));
  EXPECT_EQ(ReadFile(Name(kFiles)), "the one file that stays");
  EXPECT_FALSE(fs_.Exists(Name(0)));
  fs_.Remove(Name(kFiles));
  fs_.Remove(u"/many");
  Remount();
  uint64_t freeAfter = 0;
  fs_.GetSpace(freeAfter, total);
  EXPECT_EQ(freeAfter, freeBefore);
  EXPECT_EQ(List(u"/"), (std::vector<WideString>{u".", u".."}));
}

}  // namespace
}  // namespace EFS::Testing
