// The staged replacement of a safe file over a real container: the old version stays until the
// new one is complete and committed, whatever goes wrong before.
#include "fileman/staged_safe_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/efs_handle_raii.h"
#include "fileman/support/safe_fixture.h"

namespace {

using namespace FileManTesting;

class StagedSafeFileTest : public SafeTest {
 protected:
  // The count is compared too, so a short write fails the test even when the engine throws
  // nothing.
  void WriteBytes(uint64_t handle, const std::vector<uint8_t>& bytes) {
    uint64_t written = 0;
    Engine().Write(handle, bytes.data(), bytes.size(), written);
    ASSERT_EQ(written, bytes.size());
  }
  // The names in a folder but "." and "..".
  std::vector<WideString> Names(const WideString& folder) {
    std::vector<WideString> names;
    EFS::EFS_FIND_DATA entry;
    const uint64_t handle = Engine().FindFirst(folder, entry);
    // FindFirst already fills in the first entry, so the body runs before FindNext is asked for
    // another. The names come back in listing order, unsorted, and the tests compare them that
    // way.
    do {
      if (entry.Name != u"." && entry.Name != u"..") names.push_back(entry.Name);
    } while (Engine().FindNext(handle, entry));
    Engine().FindClose(handle);
    return names;
  }
};

TEST_F(StagedSafeFileTest, CommitReplacesTheTargetWithTheNewVersionAndItsAttributes) {
  Engine().MakeDir(u"/Docs");
  PutFile(u"/Docs/a.txt", 10000);
  {
    // The inner block ends the staged file's life before the checks, so they see what is left
    // after its destructor as well as after Commit.
    TStagedSafeFile staged(Engine(), u"/Docs/a.txt", EFS::eaFile | EFS::eaHidden);
    WriteBytes(staged.Handle(), {1, 2, 3});
    EXPECT_EQ(ReadSafeFile(u"/Docs/a.txt").size(), 10000u) << "the old version stays until the commit";
    staged.Commit();
  }
  EXPECT_EQ(ReadSafeFile(u"/Docs/a.txt"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Engine().GetAttributes(u"/Docs/a.txt"), EFS::eaFile | EFS::eaHidden);
  // The staging file must not remain beside the target under its own name.
  EXPECT_EQ(Names(u"/Docs"), std::vector<WideString>{u"a.txt"});
}

TEST_F(StagedSafeFileTest, CommitCreatesAMissingTargetAndReplacesAnEmptyFolder) {
  Engine().MakeDir(u"/Empty");
  // One target does not exist and the other is an empty folder, which a commit may replace with a
  // file.
  for (const WideString target : {u"/new.bin", u"/Empty"}) {
    TStagedSafeFile staged(Engine(), target, EFS::eaFile);
    WriteBytes(staged.Handle(), {7});
    staged.Commit();
    EXPECT_EQ(ReadSafeFile(target), std::vector<uint8_t>{7});
  }
  // Empty was made first but is listed last, because the folder is gone and the file of that name
  // came after new.bin.
  EXPECT_EQ(Names(u"/"), (std::vector<WideString>{u"new.bin", u"Empty"}));
}

TEST_F(StagedSafeFileTest, AnUncommittedVersionIsDroppedAndTheTargetStays) {
  PutFile(u"/a.txt", 5000);
  {
    TStagedSafeFile staged(Engine(), u"/a.txt", EFS::eaFile);
    // No Commit follows, so the end of the block has to discard these 70000 bytes.
    WriteBytes(staged.Handle(), std::vector<uint8_t>(70000, 1));
  }
  // 0x5A is the byte PutFile fills its files with, so this shows the old content and not just the
  // old size.
  EXPECT_EQ(ReadSafeFile(u"/a.txt"), std::vector<uint8_t>(5000, 0x5A));
  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"a.txt"});
}

TEST_F(StagedSafeFileTest, ARefusedRemovalOfTheTargetKeepsItAndDropsTheNewVersion) {
  PutFile(u"/busy.txt", 100);
  Engine().MakeDir(u"/Full");
  PutFile(u"/Full/inside", 1);
  // While this handle is open the engine refuses to remove the file. The guard below sits outside
  // the inner blocks, so the file stays open through the commit and is closed at the end of the
  // test.
  const uint64_t open = Engine().Open(u"/busy.txt", 0x7E0, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), open);
  {
    TStagedSafeFile staged(Engine(), u"/busy.txt", EFS::eaFile);
    WriteBytes(staged.Handle(), {1});
    // The exception is caught inside the block, so the staged file is still destroyed at the
    // block's end, and that is when its new version goes.
    EXPECT_THROW(staged.Commit(), EFS::TEFilesystem::FileBusyErr);
  }
  {
    TStagedSafeFile staged(Engine(), u"/Full", EFS::eaFile);
    // The folder still holds a file, so unlike the empty folder in the earlier test it cannot be
    // replaced.
    EXPECT_THROW(staged.Commit(), EFS::TEFilesystem::DirNotEmptyErr);
  }
  EXPECT_EQ(ReadSafeFile(u"/busy.txt"), std::vector<uint8_t>(100, 0x5A));
  EXPECT_EQ(Names(u"/Full"), std::vector<WideString>{u"inside"});
  // Neither failed commit left a staging file in the root.
  EXPECT_EQ(Names(u"/"), (std::vector<WideString>{u"busy.txt", u"Full"}));
}

TEST_F(StagedSafeFileTest, AUserFileWithAStagingNameIsLeftAlone) {
  PutFile(u"/$$$staging$$$.0", 3);
  {
    TStagedSafeFile staged(Engine(), u"/x", EFS::eaFile);
    // Number 0 is taken by the user's file, so the next one is used. The staging file lies in the
    // target's own folder, here the root.
    EXPECT_EQ(staged.StagingPath(), u"/$$$staging$$$.1");
  }
  EXPECT_EQ(ReadSafeFile(u"/$$$staging$$$.0").size(), 3u);
  // The check takes a bare name, not a path, and wants the full marker: "staging.1" without the
  // dollar signs is an ordinary name.
  EXPECT_TRUE(TStagedSafeFile::IsStagingName(u"$$$staging$$$.1"));
  EXPECT_FALSE(TStagedSafeFile::IsStagingName(u"staging.1"));
}

TEST_F(StagedSafeFileTest, ANewVersionThatFillsTheSafeFailsAndTheOldOneStays) {
  uint64_t freeBytes = 0;
  uint64_t total = 0;
  // Measured before old.bin is stored. That file then uses up part of the space, so writing this
  // many bytes beside it cannot succeed.
  Engine().GetSpace(freeBytes, total);
  PutFile(u"/old.bin", 1 << 20);
  {
    TStagedSafeFile staged(Engine(), u"/old.bin", EFS::eaFile);
    const std::vector<uint8_t> chunk(1 << 20, 3);
    // The bound ends the loop even if no write fails. By then more than freeBytes would have been
    // written, and the missing exception fails the test.
    EXPECT_THROW(for (uint64_t written = 0; written <= freeBytes; written += chunk.size())
                     WriteBytes(staged.Handle(), chunk),
                 EFS::EFException);
  }
  EXPECT_EQ(ReadSafeFile(u"/old.bin"), std::vector<uint8_t>(1 << 20, 0x5A));
  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"old.bin"});
}

// Counted in blocks: beside the old version with a reserve of two blocks, else in the old file's
// blocks plus the free ones less one; never in a folder's place.
TEST_F(StagedSafeFileTest, RoomForANewVersionCountsTheOldFileButNoFolder) {
  PutFile(u"/old.bin", 30 * 4096 + 1);  // 31 blocks
  Engine().MakeDir(u"/Folder");
  uint64_t freeBytes = 0;
  uint64_t total = 0;
  // Asked after the old file and the folder are in place, so their blocks are no longer among the
  // free ones.
  Engine().GetSpace(freeBytes, total);
  const uint64_t free = freeBytes / 4096;
  struct TCase {
    const char16_t* target;
    uint64_t size;
    TNewVersionRoom room;
  };
  // With 100 blocks free, for example, a version of up to 98 blocks fits beside the old one. In
  // place there is room for 31 + 100 - 1 = 130 blocks, which is free + 30; a single byte more
  // needs a 131st block and gets None. The folder case asks for 99 blocks, too many for beside,
  // and a folder offers no place of its own.
  const TCase cases[] = {
      {u"/missing", 0, TNewVersionRoom::Beside},
      {u"/missing", (free - 2) * 4096, TNewVersionRoom::Beside},
      {u"/missing", (free - 2) * 4096 + 1, TNewVersionRoom::None},
      {u"/old.bin", (free - 2) * 4096, TNewVersionRoom::Beside},
      {u"/old.bin", (free - 1) * 4096, TNewVersionRoom::InPlace},
      {u"/old.bin", (free + 30) * 4096, TNewVersionRoom::InPlace},
      {u"/old.bin", (free + 30) * 4096 + 1, TNewVersionRoom::None},
      {u"/Folder", (free - 1) * 4096, TNewVersionRoom::None},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(c.target).toStdString() + " " + std::to_string(c.size));
    EXPECT_EQ(RoomForNewVersion(Engine(), c.target, c.size), c.room);
  }
}

// In place the old file itself takes the new bytes: cut to what was written, with the times set
// through the handle and the new attribute word. Left uncommitted, it is neither version and goes.
TEST_F(StagedSafeFileTest, InPlaceVersionTakesTheOldFilesPlaceOrRemovesIt) {
  PutFile(u"/a.bin", 10000);
  PutFile(u"/b.bin", 10000);
  {
    // The last argument selects the in-place way. The other tests leave it out and get a separate
    // staging file.
    TStagedSafeFile staged(Engine(), u"/a.bin", EFS::eaFile | EFS::eaReadOnly, TNewVersionRoom::InPlace);
    EXPECT_TRUE(staged.InPlace());
    // Only three bytes of a 10000-byte file are overwritten. Without the cut at the commit, the
    // other 9997 old bytes would follow them.
    WriteBytes(staged.Handle(), {1, 2, 3});
    // Set before Commit, while the handle is still in use. The checks below show that cutting the
    // file and changing its attributes afterwards leave the creation and modification times alone.
    Engine().SetTimes(staged.Handle(), 100, 200, 300);
    staged.Commit();
  }
  EXPECT_EQ(ReadSafeFile(u"/a.bin"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Engine().GetAttributes(u"/a.bin"), EFS::eaFile | EFS::eaReadOnly);
  EFS::efs_time_t creation = 0, access = 0, modification = 0;
  Engine().GetTimes(u"/a.bin", &creation, &access, &modification);
  EXPECT_EQ(creation, 100);
  EXPECT_EQ(modification, 300);
  {
    TStagedSafeFile staged(Engine(), u"/b.bin", EFS::eaFile, TNewVersionRoom::InPlace);
    WriteBytes(staged.Handle(), {9});
  }
  // b.bin is gone: its old bytes were partly overwritten, so there was no old version to return
  // to.
  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"a.bin"});
}

// Staging files made through the engine, as a crash would leave them, go at the sweep wherever
// they are; everything else stays, a folder of a staging name with its contents too.
TEST_F(StagedSafeFileTest, TheSweepRemovesLeftoverStagingFilesAndNothingElse) {
  Engine().MakeDir(u"/Docs");
  Engine().MakeDir(u"/Docs/Deep");
  Engine().MakeDir(u"/Docs/$$$staging$$$.9");
  PutFile(u"/Docs/a.txt", 100);
  // The marker stands in the middle of this name and not at its start, so the sweep must pass over
  // it.
  PutFile(u"/Docs/x$$$staging$$$.1", 10);
  PutFile(u"/Docs/$$$staging$$$.9/kept", 10);
  uint64_t freeBefore = 0, total = 0;
  // Taken after the files that stay and before the leftovers, so the sweep has to bring the free
  // space back to exactly this value.
  Engine().GetSpace(freeBefore, total);
  PutFile(u"/$$$staging$$$.0", 50000);
  PutFile(u"/Docs/$$$staging$$$.7", 10);
  // An empty leftover, two folders down. It counts as one of the three removed although it holds
  // no data.
  PutFile(u"/Docs/Deep/$$$staging$$$.1", 0);

  EXPECT_EQ(fileMan->RemoveLeftoverStagingFiles(), 3u);

  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"Docs"});
  EXPECT_EQ(Names(u"/Docs"), (std::vector<WideString>{u"Deep", u"$$$staging$$$.9", u"a.txt", u"x$$$staging$$$.1"}));
  EXPECT_TRUE(Names(u"/Docs/Deep").empty());
  EXPECT_EQ(Names(u"/Docs/$$$staging$$$.9"), std::vector<WideString>{u"kept"});
  EXPECT_EQ(ReadSafeFile(u"/Docs/a.txt").size(), 100u);
  uint64_t freeAfter = 0;
  Engine().GetSpace(freeAfter, total);
  // Shows that the leftovers' blocks were really freed, not just their names removed from the
  // listings.
  EXPECT_EQ(freeAfter, freeBefore);
  EXPECT_EQ(fileMan->RemoveLeftoverStagingFiles(), 0u) << "a second sweep finds nothing";
}

}  // namespace
