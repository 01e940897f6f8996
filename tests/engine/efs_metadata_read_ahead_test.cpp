// A folder loaded after a remount reads its records and its entries' inode records in batches;
// what a batch could not read is read again on its own, so a failing batch costs no entry.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

constexpr int kFiles = 300;

WideString Name(int i) { return u"f" + Platform::FromUtf8(std::to_string(i)); }

class EfsMetadataReadAhead : public TEfsTest {
 protected:
  // A folder of empty files, so that their inode records lie side by side.
  void SetUp() override {
    TEfsTest::SetUp();
    fs_.MakeDir(u"/many");
    for (int i = 0; i < kFiles; ++i) WriteFile(u"/many/" + Name(i), "");
    WriteFile(u"/many/" + Name(kFiles), "the one file with data");
    Remount();
  }
  std::set<WideString> Listed() {
    std::set<WideString> names;
    for (const WideString& name : List(u"/many")) names.insert(name);
    return names;
  }
  static std::set<WideString> Expected() {
    std::set<WideString> names{u".", u".."};
    for (int i = 0; i <= kFiles; ++i) names.insert(Name(i));
    return names;
  }
};

TEST_F(EfsMetadataReadAhead, AColdListingReadsItsInodeRecordsInRunsOfNeighbours) {
  std::atomic<int> singleBlockReads{0};
  container_.FailRead = [&](uint64_t, uint32_t bytes) {
    if (bytes == 4096) ++singleBlockReads;
    return false;
  };
  EXPECT_EQ(Listed(), Expected());
  container_.FailRead = nullptr;
  // Records read one at a time would be over 300 single-block reads; read together, the
  // neighbours between two folder blocks go as one transfer.
  EXPECT_LT(singleBlockReads.load(), kFiles / 4);
  EXPECT_EQ(ReadFile(u"/many/" + Name(kFiles)), "the one file with data");
}

TEST_F(EfsMetadataReadAhead, BatchesThatFailToReadLeaveEachBlockToItsOwnRead) {
  container_.FailRead = [](uint64_t, uint32_t bytes) { return bytes > 4096; };
  EXPECT_EQ(Listed(), Expected());
  EXPECT_EQ(ReadFile(u"/many/" + Name(kFiles)), "the one file with data");
  container_.FailRead = nullptr;
}

TEST_F(EfsMetadataReadAhead, AnInodeRecordThatCannotBeReadFailsTheListingAsBefore) {
  container_.FailRead = [](uint64_t, uint32_t) { return true; };
  EXPECT_THROW(Listed(), TBlock::ReadErr);
  container_.FailRead = nullptr;
  EXPECT_EQ(Listed(), Expected());
}

}  // namespace
}  // namespace EFS::Testing
