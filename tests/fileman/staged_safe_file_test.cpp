// The staged replacement of a safe file over a real container: the old version stays until the
// new one is complete and committed, whatever goes wrong before.
#include "fileman/staged_safe_file.h"

#include <gtest/gtest.h>

#include "engine/efs_handle_raii.h"
#include "fileman/support/safe_fixture.h"

namespace {

using namespace FileManTesting;

class StagedSafeFileTest : public SafeTest {
 protected:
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
    TStagedSafeFile staged(Engine(), u"/Docs/a.txt", EFS::eaFile | EFS::eaHidden);
    WriteBytes(staged.Handle(), {1, 2, 3});
    EXPECT_EQ(ReadSafeFile(u"/Docs/a.txt").size(), 10000u) << "the old version stays until the commit";
    staged.Commit();
  }
  EXPECT_EQ(ReadSafeFile(u"/Docs/a.txt"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Engine().GetAttributes(u"/Docs/a.txt"), EFS::eaFile | EFS::eaHidden);
  EXPECT_EQ(Names(u"/Docs"), std::vector<WideString>{u"a.txt"});
}

TEST_F(StagedSafeFileTest, CommitCreatesAMissingTargetAndReplacesAnEmptyFolder) {
  Engine().MakeDir(u"/Empty");
  for (const WideString target : {u"/new.bin", u"/Empty"}) {
    TStagedSafeFile staged(Engine(), target, EFS::eaFile);
    WriteBytes(staged.Handle(), {7});
    staged.Commit();
    EXPECT_EQ(ReadSafeFile(target), std::vector<uint8_t>{7});
  }
  EXPECT_EQ(Names(u"/"), (std::vector<WideString>{u"new.bin", u"Empty"}));
}

TEST_F(StagedSafeFileTest, AnUncommittedVersionIsDroppedAndTheTargetStays) {
  PutFile(u"/a.txt", 5000);
  {
    TStagedSafeFile staged(Engine(), u"/a.txt", EFS::eaFile);
    WriteBytes(staged.Handle(), std::vector<uint8_t>(70000, 1));
  }
  EXPECT_EQ(ReadSafeFile(u"/a.txt"), std::vector<uint8_t>(5000, 0x5A));
  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"a.txt"});
}

TEST_F(StagedSafeFileTest, ARefusedRemovalOfTheTargetKeepsItAndDropsTheNewVersion) {
  PutFile(u"/busy.txt", 100);
  Engine().MakeDir(u"/Full");
  PutFile(u"/Full/inside", 1);
  const uint64_t open = Engine().Open(u"/busy.txt", 0x7E0, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), open);
  {
    TStagedSafeFile staged(Engine(), u"/busy.txt", EFS::eaFile);
    WriteBytes(staged.Handle(), {1});
    EXPECT_THROW(staged.Commit(), EFS::TEFilesystem::FileBusyErr);
  }
  {
    TStagedSafeFile staged(Engine(), u"/Full", EFS::eaFile);
    EXPECT_THROW(staged.Commit(), EFS::TEFilesystem::DirNotEmptyErr);
  }
  EXPECT_EQ(ReadSafeFile(u"/busy.txt"), std::vector<uint8_t>(100, 0x5A));
  EXPECT_EQ(Names(u"/Full"), std::vector<WideString>{u"inside"});
  EXPECT_EQ(Names(u"/"), (std::vector<WideString>{u"busy.txt", u"Full"}));
}

TEST_F(StagedSafeFileTest, AUserFileWithAStagingNameIsLeftAlone) {
  PutFile(u"/$$$staging$$$.0", 3);
  {
    TStagedSafeFile staged(Engine(), u"/x", EFS::eaFile);
    EXPECT_EQ(staged.StagingPath(), u"/$$$staging$$$.1");
  }
  EXPECT_EQ(ReadSafeFile(u"/$$$staging$$$.0").size(), 3u);
  EXPECT_TRUE(TStagedSafeFile::IsStagingName(u"$$$staging$$$.1"));
  EXPECT_FALSE(TStagedSafeFile::IsStagingName(u"staging.1"));
}

TEST_F(StagedSafeFileTest, ANewVersionThatFillsTheSafeFailsAndTheOldOneStays) {
  uint64_t freeBytes = 0;
  uint64_t total = 0;
  Engine().GetSpace(freeBytes, total);
  PutFile(u"/old.bin", 1 << 20);
  {
    TStagedSafeFile staged(Engine(), u"/old.bin", EFS::eaFile);
    const std::vector<uint8_t> chunk(1 << 20, 3);
    EXPECT_THROW(for (uint64_t written = 0; written <= freeBytes; written += chunk.size())
                     WriteBytes(staged.Handle(), chunk),
                 EFS::EFException);
  }
  EXPECT_EQ(ReadSafeFile(u"/old.bin"), std::vector<uint8_t>(1 << 20, 0x5A));
  EXPECT_EQ(Names(u"/"), std::vector<WideString>{u"old.bin"});
}

TEST_F(StagedSafeFileTest, SpaceForANewVersionCountsTheOldFileButNoFolder) {
  PutFile(u"/old.bin", 123456);
  Engine().MakeDir(u"/Folder");
  uint64_t freeBytes = 0;
  uint64_t total = 0;
  Engine().GetSpace(freeBytes, total);
  EXPECT_EQ(SpaceForNewVersion(Engine(), u"/old.bin"), freeBytes + 123456);
  EXPECT_EQ(SpaceForNewVersion(Engine(), u"/missing"), freeBytes);
  EXPECT_EQ(SpaceForNewVersion(Engine(), u"/Folder"), freeBytes);
}

}  // namespace
