// A folder loaded after a remount reads its records and its entries' inode records in batches;
// what a batch could not read is read again on its own, so a failing batch costs no entry.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <set>
#include <string>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

constexpr int kFiles = 300;

WideString Name(int i) { return u"f" + Platform::FromUtf8(std::to_string(i)); }

// The files of the folder: their size decides what lies between their inode records.
struct TFolderCase {
  const char* name;
  size_t fileBytes;
  // The most reads a cold listing may take, or 0 for no bound. Read one at a time, the records
  // alone would be over 300 reads, and the folder's blocks some 40 more.
  int mostReads;
};

// Empty files' inode records lie side by side; small files have a data block or a few between
// them, read over and dropped, and the folder's blocks lie among them. Three-block files leave
// the folder's blocks too far apart to be read together, large files their records too.
const TFolderCase kFolderCases[] = {
    {"EmptyFiles", 0, kFiles / 10},
    {"OneBlockFiles", 4096, kFiles / 10},
    {"ThreeBlockFiles", 3 * 4096 - 5, kFiles / 4},
    {"LargeFiles", 24 * 4096, 0},
};

void PrintTo(const TFolderCase& folder, std::ostream* out) { *out << folder.name; }

std::string Content(int i, size_t bytes) {
  std::string content(bytes, static_cast<char>('a' + i % 26));
  if (bytes >= 8) content.replace(0, 8, std::to_string(10000000 + i));
  return content;
}

class EfsMetadataReadAhead : public TEfsTest, public ::testing::WithParamInterface<TFolderCase> {
 protected:
  EfsMetadataReadAhead() : TEfsTest(kEfsDefaultBlocks + kFiles * (GetParam().fileBytes / 4096 + 2)) {}

  void SetUp() override {
    TEfsTest::SetUp();
    fs_.MakeDir(u"/many");
    for (int i = 0; i < kFiles; ++i) WriteFile(u"/many/" + Name(i), Content(i, GetParam().fileBytes));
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
  // The blocks read over between the records are dropped, not taken for the files' data.
  void ExpectEveryFileReadsBack() {
    for (int i = 0; i < kFiles; ++i) {
      ASSERT_EQ(ReadFile(u"/many/" + Name(i)), Content(i, GetParam().fileBytes)) << i;
    }
    EXPECT_EQ(ReadFile(u"/many/" + Name(kFiles)), "the one file with data");
  }
};

INSTANTIATE_TEST_SUITE_P(Folders, EfsMetadataReadAhead, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<TFolderCase>& info) { return info.param.name; });

TEST_P(EfsMetadataReadAhead, AColdListingReadsItsRecordsInRunsOfNeighbours) {
  std::atomic<int> reads{0};
  container_.FailRead = [&](uint64_t, uint32_t) {
    ++reads;
    return false;
  };
  EXPECT_EQ(Listed(), Expected());
  container_.FailRead = nullptr;
  if (GetParam().mostReads > 0) {
    EXPECT_LE(reads.load(), GetParam().mostReads);
  }
  ExpectEveryFileReadsBack();
}

TEST_P(EfsMetadataReadAhead, BatchesThatFailToReadLeaveEachBlockToItsOwnRead) {
  container_.FailRead = [](uint64_t, uint32_t bytes) { return bytes > 4096; };
  EXPECT_EQ(Listed(), Expected());
  container_.FailRead = nullptr;
  ExpectEveryFileReadsBack();
}

TEST_P(EfsMetadataReadAhead, AnInodeRecordThatCannotBeReadFailsTheListingAsBefore) {
  container_.FailRead = [](uint64_t, uint32_t) { return true; };
  EXPECT_THROW(Listed(), TBlock::ReadErr);
  container_.FailRead = nullptr;
  EXPECT_EQ(Listed(), Expected());
}

}  // namespace
}  // namespace EFS::Testing
