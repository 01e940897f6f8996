// Names and folders: make, remove, rename and move, attributes, times, sizes and listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "efs_fixture.h"
#include "engine/inode_manager.h"
#include "engine/path.h"

namespace EFS::Testing {
namespace {

using namespace FilesystemErrors;
using Names = std::vector<WideString>;

// The fixture for most tests here, with helpers that count free space and use it up. A test can
// then state exactly how many blocks an operation may still take.
class EfsNames : public TEfsTest {
 protected:
  // Turns the free bytes of the file system into blocks of 4096 bytes. The total is fetched
  // because GetSpace fills both values, and is then dropped.
  uint64_t FreeBlocks() {
    uint64_t freeBytes = 0, total = 0;
    fs_.GetSpace(freeBytes, total);
    return freeBytes / 4096;
  }

  // Grows a filler file block by block until exactly this many blocks are free.
  void FillUntilFree(uint64_t blocks) {
    // A test may call this several times with falling targets, so a later call opens the filler
    // that the first one made. The first call also adds a record to the root, which counts in the
    // root's size.
    const uint64_t handle = fs_.Open(u"/filler", 0, 0, fs_.Exists(u"/filler") ? odOpenExisting : odCreateNew, 0, 0);
    // Later calls must append: writing from the start would go over blocks the file already has
    // and free space would not fall.
    fs_.Seek(handle, 0, skEnd);
    const std::string block(4096, 'f');
    uint64_t written = 0;
    while (FreeBlocks() > blocks) fs_.Write(handle, block.data(), block.size(), written);
    fs_.Close(handle);
    // One write can use more than one block, so the loop may step past the target, and it does
    // nothing when fewer blocks were free to begin with. Both show here. A failed ASSERT leaves
    // just this helper, and the calling test goes on.
    ASSERT_EQ(FreeBlocks(), blocks);
  }
};

TEST_F(EfsNames, MakeDirErrors) {
  WriteFile(u"/file", "x");
  fs_.MakeDir(u"/a");
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.MakeDir(u"/missing/b"); }, kNoSuchFile, "missing parent");
  ExpectError<TEFilesystem::InvalidFileErr>([&] { fs_.MakeDir(u"/file/b"); }, kNotADirectory, "parent is a file");
  ExpectError<TEFilesystem::Err>([&] { fs_.MakeDir(u"/file"); }, kFolderOrFileExists, "file exists");
  ExpectError<TEFilesystem::Err>([&] { fs_.MakeDir(u"/a"); }, kFolderOrFileExists, "folder exists");
  // The root has no parent to be made in, yet it gives the same error as an existing folder.
  ExpectError<TEFilesystem::Err>([&] { fs_.MakeDir(u"/"); }, kFolderOrFileExists, "root");
  fs_.MakeDir(u"a\\b");  // relative, with the other separator
  EXPECT_TRUE(fs_.Exists(u"/a/b"));
}

TEST_F(EfsNames, DirectoryFilesGrowByOneRecordAndReuseFreedRecords) {
  fs_.MakeDir(u"/d");
  // A folder file is 4 bytes plus 520 for each record, and a new folder holds "." and "..": 4 + 2
  // * 520 = 1044. Each new entry adds 520, giving 1564 and then 2084.
  EXPECT_EQ(SizeOf(u"/d"), 1044u);
  WriteFile(u"/d/one", "");
  EXPECT_EQ(SizeOf(u"/d"), 1564u);
  WriteFile(u"/d/two", "");
  EXPECT_EQ(SizeOf(u"/d"), 2084u);
  fs_.Remove(u"/d/one");
  WriteFile(u"/d/three", "");
  EXPECT_EQ(SizeOf(u"/d"), 2084u) << "the freed record is taken again";
  // In memory a new entry goes to the end of the list, whichever record it was given, so "three"
  // follows "two" here.
  EXPECT_EQ(List(u"/d"), (Names{u".", u"..", u"two", u"three"}));
  Remount();
  // Loading follows the records. "three" sits in the third one, which "one" had left, and so comes
  // before "two" in the fourth.
  EXPECT_EQ(List(u"/d"), (Names{u".", u"..", u"three", u"two"})) << "record order after a remount";

  // A free record behind the last one in use is not known after a remount: the next is appended.
  fs_.Remove(u"/d/two");
  Remount();
  WriteFile(u"/d/four", "");
  // Five records, 4 + 5 * 520 = 2604, although the fourth is free: removing the last entry did not
  // shorten the folder file.
  EXPECT_EQ(SizeOf(u"/d"), 2604u);
}

TEST_F(EfsNames, LookupsResolveDotsAndSeparators) {
  fs_.MakeDir(u"/a");
  fs_.MakeDir(u"/b");
  WriteFile(u"/b/f", "x");
  // Going up from the root stays at the root, and repeated or trailing separators count as one.
  // "/a/missing/.." fails because each part has to exist before ".." can leave it; the path is not
  // shortened as text. Names differ by case, and an empty path means the current folder.
  const struct {
    WideString path;
    bool exists;
  } cases[] = {{u"/a/../b/f", true}, {u"/../../b", true},       {u"\\b\\f", true}, {u"//a///", true},
               {u"/a/./.", true},    {u"/a/missing/..", false}, {u"/B", false},    {u"", true}};
  for (const auto& c : cases) EXPECT_EQ(fs_.Exists(c.path), c.exists) << Platform::ToUtf8(c.path);
}

TEST_F(EfsNames, RemoveRules) {
  fs_.MakeDir(u"/full");
  WriteFile(u"/full/f", "x");
  fs_.MakeDir(u"/empty");
  // Held open over the refusals below, so that "/full/f" is busy and "/full" keeps an entry.
  const uint64_t handle = fs_.Open(u"/full/f", 0, 0, odOpenExisting, 0, 0);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.Remove(u"/missing"); }, kNoSuchFile, "missing");
  ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.Remove(u"/full/f"); }, kFileBusy, "open file");
  ExpectError<TEFilesystem::DirNotEmptyErr>([&] { fs_.Remove(u"/full"); }, kDirNotEmpty, "folder with a file");
  // The root is refused for its entries first. Once it is empty, the same call ends in
  // kInvalidPath instead, as checked at the end of the test.
  ExpectError<TEFilesystem::DirNotEmptyErr>([&] { fs_.Remove(u"/"); }, kDirNotEmpty, "root with entries");
  EFS_FIND_DATA data;
  // An open listing holds its folder as an open handle holds a file. Both must be closed before
  // the removals further down can succeed.
  const uint64_t listing = fs_.FindFirst(u"/empty", data);
  ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.Remove(u"/empty"); }, kFileBusy, "folder being listed");
  fs_.FindClose(listing);
  fs_.Close(handle);

  EXPECT_TRUE(fs_.Remove(u"/full/f"));
  EXPECT_TRUE(fs_.Remove(u"/full"));
  EXPECT_TRUE(fs_.Remove(u"/empty"));
  ExpectError<TEFilesystem::PathErr>([&] { fs_.Remove(u"/"); }, kInvalidPath, "empty root");
  EXPECT_EQ(List(u"/"), (Names{u".", u".."}));
}

TEST_F(EfsNames, RemovingAFileReturnsAllItsBlocks) {
  // The exact comparison at the end works because the root needs no further block: its third
  // record brings it to 1564 bytes, well inside its first 4096.
  const uint64_t before = FreeBlocks();
  // 300 KiB is 75 blocks of data, besides the blocks that describe the file.
  WriteFile(u"/big", std::string(300 * 1024, 'b'));
  EXPECT_LT(FreeBlocks(), before);
  fs_.Remove(u"/big");
  EXPECT_EQ(FreeBlocks(), before);
}

TEST_F(EfsNames, RemovingTheCurrentFolderMovesTheCurrentFolderToTheRoot) {
  fs_.MakeDir(u"/work");
  fs_.ChangeDir(u"/work");
  // Being the current folder does not make a folder busy. The removal succeeds, and relative paths
  // are then taken from the root.
  fs_.Remove(u"/work");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  WriteFile(u"relative", "x");
  EXPECT_TRUE(fs_.Exists(u"/relative"));
}

TEST_F(EfsNames, RenameErrors) {
  fs_.MakeDir(u"/a");
  fs_.MakeDir(u"/a/b");
  WriteFile(u"/f", "x");
  WriteFile(u"/g", "y");
  // Each case must fail without changing anything, since the next ones run on the same tree.
  // "/a/b/c" and "/a/c" both have a destination folder that is "/a" itself or lies below it, and
  // such a move would cut the folder off from the root.
  const struct {
    const char* what;
    WideString from, to;
    std::u16string_view message;
  } cases[] = {
      {"missing", u"/missing", u"/x", kNoSuchFile},
      {"root", u"/", u"/x", kRootCannotMove},
      {"onto itself", u"/a", u"/a", kDestinationExists},
      {"onto the root", u"/a", u"/", kDestinationExists},
      {"onto another file", u"/f", u"/g", kDestinationExists},
      {"into a missing folder", u"/f", u"/none/f", kDestinationMissing},
      {"into a file", u"/f", u"/g/h", kNotADirectory},
      {"into itself", u"/a", u"/a/b/c", kMoveIntoItself},
      {"into itself, one level", u"/a", u"/a/c", kMoveIntoItself},
  };
  for (const auto& c : cases) {
    try {
      fs_.Rename(c.from, c.to);
      // Reached when Rename returns instead of throwing. The failure is recorded and the loop goes
      // on to the other cases.
      ADD_FAILURE() << c.what << ": renamed";
    } catch (const TEFilesystem::Err& error) {
      // The loop catches the common base class and compares messages; the two checks after it pin
      // the derived types that callers can catch.
      EXPECT_EQ(error.Message, c.message) << c.what;
    }
  }
  ExpectError<TEFilesystem::InvalidFileErr>([&] { fs_.Rename(u"/f", u"/g/h"); }, kNotADirectory);
  ExpectError<TEFilesystem::FileExistsErr>([&] { fs_.Rename(u"/f", u"/g"); }, kDestinationExists);
  EXPECT_EQ(ReadFile(u"/g"), "y");
  // The order is part of the check: an entry taken out and put back would have moved to the end.
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", u"a", u"f", u"g"}));
}

TEST_F(EfsNames, RenameAndMoveKeepTheDataAndOpenHandles) {
  fs_.MakeDir(u"/from");
  fs_.MakeDir(u"/to");
  WriteFile(u"/from/f", "payload");
  // Opened before both renames, to show that a handle belongs to the file and not to the path it
  // was opened by.
  const uint64_t handle = fs_.Open(u"/from/f", 0, 0, odOpenExisting, 0, 0);
  EXPECT_TRUE(fs_.Rename(u"/from/f", u"/from/F"));  // a change of case is a new name
  EXPECT_TRUE(fs_.Rename(u"/from/F", u"/to/moved"));
  EXPECT_FALSE(fs_.Exists(u"/from/f"));
  uint64_t written = 0;
  // The write lands behind the 7 bytes of "payload", which gives "payload+" under the new name.
  fs_.Seek(handle, 0, skEnd);
  fs_.Write(handle, "+", 1, written);
  // The file stays busy under its new path, because the handle from before the move still counts.
  ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.Remove(u"/to/moved"); }, kFileBusy);
  fs_.Close(handle);
  EXPECT_EQ(ReadFile(u"/to/moved"), "payload+");
  Remount();
  EXPECT_EQ(List(u"/from"), (Names{u".", u".."}));
  EXPECT_EQ(ReadFile(u"/to/moved"), "payload+");
}

// A replacing rename takes what Remove takes and refuses what Remove refuses, leaving both entries.
TEST_F(EfsNames, RenameReplacingPutsTheEntryInTheOldOnesPlace) {
  // Taken before anything is made. The last check needs the test to remove each entry it created,
  // or the blocks could not match.
  const uint64_t freeAtStart = FreeBlocks();
  fs_.MakeDir(u"/d");
  fs_.MakeDir(u"/d/full");
  WriteFile(u"/d/full/inside", "i");
  fs_.MakeDir(u"/d/empty");
  // Three blocks of data, so that a replaced file whose blocks were not given back would show in
  // the free count at the end.
  WriteFile(u"/d/old", std::string(3 * 4096, 'o'));
  WriteFile(u"/d/new", "new");
  WriteFile(u"/d/busy", "b");
  const uint64_t busy = fs_.Open(u"/d/busy", 0, 0, odOpenExisting, 0, 0);
  ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.RenameReplacing(u"/d/new", u"/d/busy"); }, kFileBusy);
  ExpectError<TEFilesystem::DirNotEmptyErr>([&] { fs_.RenameReplacing(u"/d/new", u"/d/full"); }, kDirNotEmpty);
  // Source and destination are the same entry here; removing the old one first would destroy the
  // file being renamed.
  ExpectError<TEFilesystem::FileExistsErr>([&] { fs_.RenameReplacing(u"/d/new", u"/d/new"); }, kDestinationExists);
  fs_.Close(busy);
  EXPECT_EQ(ReadFile(u"/d/new"), "new");
  EXPECT_EQ(ReadFile(u"/d/busy"), "b");

  EXPECT_TRUE(fs_.RenameReplacing(u"/d/new", u"/d/old"));
  // A file may take the place of an empty folder: what counts is that Remove would accept the old
  // entry, not that both are of one kind.
  EXPECT_TRUE(fs_.RenameReplacing(u"/d/busy", u"/d/empty"));
  EXPECT_TRUE(fs_.RenameReplacing(u"/d/full/inside", u"/d/missing"));  // nothing to replace: a plain move
  Remount();
  Names listed = List(u"/d");
  // Sorted because this test is about which names remain, not about the records they ended up in.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Names{u".", u"..", u"empty", u"full", u"missing", u"old"}));
  EXPECT_EQ(ReadFile(u"/d/old"), "new");
  EXPECT_EQ(ReadFile(u"/d/empty"), "b");
  EXPECT_EQ(ReadFile(u"/d/missing"), "i");
  // "/d/full" can go now because its one file was moved out above, and "/d" itself has to wait
  // until all four are gone.
  for (const char16_t* path : {u"/d/old", u"/d/empty", u"/d/missing", u"/d/full"}) fs_.Remove(path);
  fs_.Remove(u"/d");
  EXPECT_EQ(FreeBlocks(), freeAtStart) << "the replaced entries gave back their blocks";
}

// The moved folder's ".." and its inode's parent follow it: it still loads after its old parent is gone.
TEST_F(EfsNames, AMovedFolderStaysLoadableAfterItsOldParentIsRemoved) {
  fs_.MakeDir(u"/old");
  fs_.MakeDir(u"/old/moving");
  fs_.MakeDir(u"/new");
  WriteFile(u"/old/moving/f", "kept");
  fs_.Rename(u"/old/moving", u"/new/moving");
  // Possible because the move left "/old" empty. From here on, anything that still pointed to the
  // old parent would lead to a removed folder.
  fs_.Remove(u"/old");
  // Drops what is in memory, so that the checks below depend on what the move wrote to the
  // container.
  Remount();
  EXPECT_EQ(List(u"/new/moving"), (Names{u".", u"..", u"f"}));
  EXPECT_EQ(ReadFile(u"/new/moving/f"), "kept");
  fs_.ChangeDir(u"/new/moving");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/new/moving");
  // Goes up through the moved folder's ".." and down again by name, so it fails unless ".." leads
  // to "/new".
  EXPECT_TRUE(fs_.Exists(u"../moving/f"));
  EXPECT_TRUE(fs_.IsInside(u"/new", u"f"));
}

TEST_F(EfsNames, IsInsideComparesEntriesNotText) {
  fs_.MakeDir(u"/a");
  fs_.MakeDir(u"/a/b");
  fs_.MakeDir(u"/a/b/c");
  fs_.MakeDir(u"/ab");
  // "/ab" begins with the text "/a" but is a sibling, and "/a/b/../../ab" begins with "/a/" but
  // ends at that same sibling. A folder counts as inside itself. A missing folder or path gives
  // false rather than an error.
  const struct {
    WideString folder, path;
    bool inside;
  } cases[] = {{u"/a", u"/a/b/c", true},    {u"/a", u"/ab", false},
               {u"/a", u"/a", true},        {u"/a/b", u"/a", false},
               {u"/", u"/ab", true},        {u"/a", u"/a/missing", false},
               {u"/missing", u"/a", false}, {u"/a", u"/a/b/../../ab", false}};
  for (const auto& c : cases)
    EXPECT_EQ(fs_.IsInside(c.folder, c.path), c.inside)
        << Platform::ToUtf8(c.folder) << " " << Platform::ToUtf8(c.path);
}

// A leading '\' makes a path absolute as a leading '/' does; only other paths are taken from the
// current folder.
TEST_F(EfsNames, IsInsideTakesABackslashAsASeparator) {
  fs_.MakeDir(u"/a");
  fs_.MakeDir(u"/a/b");
  fs_.MakeDir(u"/b");
  // With "/a" current, "b" means "/a/b" while "\b" means "/b". Both exist at first, so mixing them
  // up gives a wrong answer instead of a failed lookup.
  fs_.ChangeDir(u"/a");
  const struct {
    WideString folder, path;
    bool inside;
  } cases[] = {{u"\\b", u"/a/b", false}, {u"/a/b", u"\\b", false},   {u"\\a", u"b", true}, {u"b", u"/a/b", true},
               {u"\\", u"\\b", true},    {u"\\a\\b", u"/a/b", true}, {u"b", u"\\b", false}};
  for (const auto& c : cases)
    EXPECT_EQ(fs_.IsInside(c.folder, c.path), c.inside)
        << Platform::ToUtf8(c.folder) << " " << Platform::ToUtf8(c.path);
  // Now just "/a/b" is left, so a leading backslash wrongly taken as relative would find it and
  // turn the next two checks true.
  fs_.Remove(u"/b");
  EXPECT_FALSE(fs_.Exists(u"\\b")) << "taken from the root, where nothing is called b";
  EXPECT_FALSE(fs_.IsInside(u"\\b", u"/a/b"));
  EXPECT_TRUE(fs_.Exists(u"b"));
  EXPECT_TRUE(fs_.Exists(u"\\a\\b"));
}

TEST_F(EfsNames, SetAttributesNeverChangesTheKindOfAnEntry) {
  WriteFile(u"/f", "");
  fs_.MakeDir(u"/d");
  // Bit 0x04 marks a file and 0x20 a folder. Whatever is given, the entry's own bit is set and the
  // other cleared, while the remaining bits are stored as they come: for the file 0x83 becomes
  // 0x87, for the folder 0xFF becomes 0xFB.
  const struct {
    WideString path;
    uint16_t given, stored;
  } cases[] = {{u"/f", 0x20, 0x04}, {u"/d", 0x04, 0x20}, {u"/f", 0x83, 0x87}, {u"/d", 0xFF, 0xFB}, {u"/f", 0, 0x04}};
  for (const auto& c : cases) {
    EXPECT_TRUE(fs_.SetAttributes(c.path, c.given));
    EXPECT_EQ(fs_.GetAttributes(c.path), c.stored) << Platform::ToUtf8(c.path) << " " << c.given;
  }
  fs_.SetAttributes(u"/f", eaSecured | eaReadOnly);
  Remount();
  EXPECT_EQ(fs_.GetAttributes(u"/f"), eaFile | eaSecured | eaReadOnly);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.SetAttributes(u"/missing", 0); }, kNoSuchFile);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.GetAttributes(u"/missing"); }, kNoSuchFile);
}

TEST_F(EfsNames, TimesSizesAndSpaceByPath) {
  WriteFile(u"/f", std::string(1234, 'x'));
  // No real time is expected to be -1, so a value that was left alone can be told from one that
  // was written.
  efs_time_t c = -1, a = -1, m = -1;
  EXPECT_FALSE(fs_.GetTimes(u"/f", nullptr, &a, &m));
  EXPECT_EQ(a, -1) << "nothing is done when an out is missing";
  EXPECT_TRUE(fs_.GetTimes(u"/f", &c, &a, &m));
  EXPECT_GT(c, 0);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.GetTimes(u"/missing", &c, &a, &m); }, kNoSuchFile);
  // On a missing path the outputs are cleared before the error leaves, so a caller does not go on
  // with values from an earlier call. The size below follows the same rule.
  EXPECT_EQ(c, 0);
  uint64_t size = 9;
  EXPECT_TRUE(fs_.GetSizeByPath(u"/f", size));
  EXPECT_EQ(size, 1234u);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.GetSizeByPath(u"/missing", size); }, kNoSuchFile);
  EXPECT_EQ(size, 0u);
  uint64_t freeBytes = 0, total = 0;
  EXPECT_TRUE(fs_.GetSpace(freeBytes, total));
  EXPECT_EQ(total, kEfsDefaultBlocks * 4096);
  EXPECT_EQ(freeBytes % 4096, 0u);
  // Even with one small file, more than 1030 blocks are in use.
  EXPECT_LT(freeBytes, total - 1030 * 4096);
}

TEST_F(EfsNames, NamesOfMoreThan255UnitsAreRefusedNeverCut) {
  // The longest name allowed, counted in UTF-16 units and not in characters.
  const WideString longest(255, u'n');
  WideString surrogates;
  // Each of the 128 characters takes two units. Cutting the name to 255 would leave half a pair at
  // its end.
  for (int i = 0; i < 128; ++i) surrogates += u"\U0001F600";  // 256 units, a pair across the limit
  WriteFile(u"/" + longest, "255");
  // 254 units and a "d": also 255 long, and different from the other name in the last unit alone,
  // so both must be kept in full to stay apart.
  fs_.MakeDir(u"/" + longest.substr(1) + u"d");
  WriteFile(u"/short", "s");
  for (const WideString& name : {WideString(256, u'n'), surrogates}) {
    ExpectError<TEFilesystem::PathErr>([&] { fs_.Open(u"/" + name, 0, 0, odCreateNew, 0, 0); }, kInvalidPath, "Open");
    ExpectError<TEFilesystem::PathErr>([&] { fs_.MakeDir(u"/" + name); }, kInvalidPath, "MakeDir");
    ExpectError<TEFilesystem::PathErr>([&] { fs_.Rename(u"/short", u"/" + name); }, kInvalidPath, "Rename");
  }
  Remount();
  // The refused names left nothing behind, and "short" still has its name after the two refused
  // renames.
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", longest, longest.substr(1) + u"d", u"short"}));
  EXPECT_EQ(ReadFile(u"/" + longest), "255");
}

TEST_F(EfsNames, ListingsShowEveryEntryInOrderWithItsInode) {
  fs_.MakeDir(u"/d");
  WriteFile(u"/d/f", std::string(77, 'x'));
  fs_.SetAttributes(u"/d/f", eaHidden);
  EFS_FIND_DATA data;
  // FindFirst opens the listing and already delivers the first entry; FindNext brings the ones
  // after it.
  const uint64_t first = fs_.FindFirst(u"/d", data);
  EXPECT_EQ(first, 1u) << "find handles count from 1";
  EXPECT_EQ(data.Name, u".");
  EXPECT_EQ(data.Attributes, eaDirectory);
  // The size of "." is that of the folder file itself: three records, 4 + 3 * 520 = 1564. For ".."
  // it is the size of the parent.
  EXPECT_EQ(data.Size, 1564u);
  ASSERT_TRUE(fs_.FindNext(first, data));
  EXPECT_EQ(data.Name, u"..");
  EXPECT_EQ(data.Size, SizeOf(u"/"));
  ASSERT_TRUE(fs_.FindNext(first, data));
  EXPECT_EQ(data.Name, u"f");
  EXPECT_EQ(data.Size, 77u);
  EXPECT_EQ(data.Attributes, eaFile | eaHidden);
  EXPECT_GT(data.ModificationTime, 0);
  EXPECT_FALSE(fs_.FindNext(first, data));
  EXPECT_EQ(data.Name, u"f") << "the end leaves the data as it was";
  // A relative path this time, opened while the first listing still runs: each listing has its own
  // handle.
  const uint64_t second = fs_.FindFirst(u"d", data);
  EXPECT_EQ(second, 2u);
  fs_.FindClose(second);
  fs_.FindClose(first);
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.FindNext(first, data); }, kInvalidHandle);
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.FindClose(first); }, kInvalidHandle);
  // A file has nothing to list, which is a different error from a path that does not exist.
  ExpectError<TEFilesystem::Err>([&] { fs_.FindFirst(u"/d/f", data); }, kNoFilesFound);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.FindFirst(u"/none", data); }, kNoSuchFile);
}

TEST_F(EfsNames, AListingSeesEntriesMadeWhileItIsOpenAtItsEnd) {
  WriteFile(u"/a", "");
  EFS_FIND_DATA data;
  const uint64_t handle = fs_.FindFirst(u"/", data);
  // The listing stands at "." now. The new entry is added behind "a", where the listing has yet to
  // come.
  WriteFile(u"/b", "");
  // FindFirst has used up the first entry, so the list starts with it; the loop alone would miss
  // ".".
  Names seen{data.Name};
  while (fs_.FindNext(handle, data)) seen.push_back(data.Name);
  fs_.FindClose(handle);
  EXPECT_EQ(seen, (Names{u".", u"..", u"a", u"b"}));
}

// A folder whose loading fails half-way stays unloaded: nothing of it is written back with a
// record count too small, and it loads whole once the damage is gone.
TEST_F(EfsNames, AFolderThatFailsToLoadHalfWayStaysUnloaded) {
  fs_.MakeDir(u"/d");
  for (const char16_t* name : {u"/d/first", u"/d/damaged", u"/d/last"}) WriteFile(name, "x");
  // The container is changed directly while nothing is mounted. Otherwise a cached copy of the
  // block could hide the damage or be written over it.
  fs_.Unmount();
  // The inode number is also the number of its block, so times 4096 it gives the offset in the
  // container.
  const uint64_t inode = CheckConsistency(container_, kEfsPassphrase).InodeOf.at("/d/damaged");
  const std::vector<uint8_t> intact = container_.RawBlock(inode);
  // A block of zeros fails the inode's signature check. "first" loads before the damaged entry and
  // "last" would come after it, so loading stops in the middle.
  container_.OverwriteRaw(inode * 4096, std::vector<uint8_t>(4096, 0));

  MountFrom(fs_, container_);
  // The second attempt matters: had the first left a partly filled folder marked as loaded, this
  // one would list it without an error.
  for (int attempt = 0; attempt < 2; ++attempt)
    ExpectError<TInodeManager::InvalidInodeErr>([&] { List(u"/d"); }, u"Invalid inode signature!", "listing");
  EXPECT_THROW(WriteFile(u"/d/new", "y"), TInodeManager::InvalidInodeErr);
  // "first" is intact, but removing it needs the whole folder loaded, so it is refused too.
  EXPECT_THROW(fs_.Remove(u"/d/first"), TInodeManager::InvalidInodeErr);
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", u"d"}));
  fs_.Unmount();

  container_.OverwriteRaw(inode * 4096, intact);
  MountFrom(fs_, container_);
  EXPECT_EQ(List(u"/d"), (Names{u".", u"..", u"first", u"damaged", u"last"}));
}

class EfsLargeFolder : public TEfsTest {
 protected:
  // Each of the thousand files needs a block for its inode at least, and the folder's 1003 records
  // take 4 + 1003 * 520 = 521564 bytes, another 128 blocks.
  EfsLargeFolder() : TEfsTest(4096) {}
};

// The file manager deletes a tree by removing each entry right after FindNext returned it.
TEST_F(EfsLargeFolder, RemovingEntriesWhileListingNeitherSkipsNorRepeats) {
  fs_.MakeDir(u"/big");
  for (int i = 0; i < 1000; ++i) WriteFile(u"/big/f" + Platform::FromUtf8(std::to_string(i)), "x");
  fs_.MakeDir(u"/big/sub");
  WriteFile(u"/big/sub/inner", "y");
  std::set<WideString> removed;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const WideString&)> removeTree = [&](const WideString& folder) {
    EFS_FIND_DATA data;
    const uint64_t handle = fs_.FindFirst(folder, data);
    do {
      // In a do-while loop, continue jumps to the condition, so FindNext still moves on.
      if (data.Name == u"." || data.Name == u"..") continue;
      const WideString path = folder + u"/" + data.Name;
      EXPECT_TRUE(removed.insert(path).second) << "returned twice: " << Platform::ToUtf8(path);
      // Depth first: Remove refuses a folder that has entries, so its content must go before the
      // folder.
      if (data.Attributes & eaDirectory) removeTree(path);
      fs_.Remove(path);
    } while (fs_.FindNext(handle, data));
    // Must come before the caller removes this folder, which would be busy while its listing is
    // open.
    fs_.FindClose(handle);
  };
  removeTree(u"/big");
  // The 1000 files, "sub" and "inner". An entry skipped by the listing would make the count
  // smaller.
  EXPECT_EQ(removed.size(), 1002u);
  EXPECT_EQ(List(u"/big"), (Names{u".", u".."}));
  fs_.Remove(u"/big");
  Remount();
  EXPECT_EQ(List(u"/"), (Names{u".", u".."}));
}

class EfsCrowdedFolder : public TEfsTest {
 protected:
  EfsCrowdedFolder() : TEfsTest(16384) {}

  // Every name made of `blocks` pieces "Aa" or "BB", behind the prefix: pieces of equal hash,
  // so all of them share one name hash.
  static Names EqualHashNames(const WideString& prefix, int blocks) {
    // The bits of a counter choose the pieces, which gives 2^blocks different names. With prefix
    // "c" and two blocks, 0 gives "cAaAa", 1 gives "cBBAa", 2 gives "cAaBB" and 3 gives "cBBBB".
    Names names;
    for (uint32_t bits = 0; bits < (1u << blocks); ++bits) {
      WideString name = prefix;
      for (int b = 0; b < blocks; ++b) name += (bits >> b & 1) ? u"BB" : u"Aa";
      names.push_back(name);
    }
    return names;
  }

  static Names WithDots(const Names& names) {
    Names listed{u".", u".."};
    listed.insert(listed.end(), names.begin(), names.end());
    return listed;
  }
};

// Thousands of entries, over a third of them in two groups of equal name hash: each is found,
// removed and made again by its own name, and listings keep the order of the folder's records.
TEST_F(EfsCrowdedFolder, ManyEntriesWithEqualHashesAreFoundRemovedAndAddedBackInOrder) {
  // 2^10 = 1024 names of one hash, then 2^8 = 256 of another: 1280 of the 3000 in all. The rest,
  // "f1280" to "f2999", are filler.
  Names names = EqualHashNames(u"c", 10);
  const Names more = EqualHashNames(u"d", 8);
  names.insert(names.end(), more.begin(), more.end());
  // Compares the first and last name of each group, as the test would prove little if the hashes
  // differed.
  ASSERT_EQ(WstringHash(names[0]), WstringHash(names[1023]));
  ASSERT_EQ(WstringHash(names[1024]), WstringHash(names.back()));
  while (names.size() < 3000) names.push_back(u"f" + Platform::FromUtf8(std::to_string(names.size())));
  // A fixed seed, so that a failure can be repeated with the same order.
  std::shuffle(names.begin(), names.end(), std::mt19937(7));

  fs_.MakeDir(u"/crowd");
  // Each file holds its own name, so a lookup that stops at another entry of equal hash reads the
  // wrong text.
  for (const WideString& name : names) WriteFile(u"/crowd/" + name, Platform::ToUtf8(name));
  EXPECT_EQ(List(u"/crowd"), WithDots(names));

  // Every third entry goes, in a different order than it came.
  Names removed, kept;
  // Takes 1, 4, 7 and so on up to 2998, which is 1000 names; the other 2000 stay in their order.
  for (size_t i = 0; i < names.size(); ++i) (i % 3 == 1 ? removed : kept).push_back(names[i]);
  std::reverse(removed.begin(), removed.end());
  for (const WideString& name : removed) ASSERT_TRUE(fs_.Remove(u"/crowd/" + name)) << Platform::ToUtf8(name);
  for (const WideString& name : removed) EXPECT_FALSE(fs_.Exists(u"/crowd/" + name)) << Platform::ToUtf8(name);
  for (size_t i = 0; i < kept.size(); i += 7) EXPECT_EQ(ReadFile(u"/crowd/" + kept[i]), Platform::ToUtf8(kept[i]));
  EXPECT_EQ(List(u"/crowd"), WithDots(kept));

  // Made again in the order they went: each takes the record its name freed, so after a
  // remount the folder lists as it first did; until then new entries come last.
  for (const WideString& name : removed) WriteFile(u"/crowd/" + name, "again " + Platform::ToUtf8(name));
  Names inMemory = kept;
  inMemory.insert(inMemory.end(), removed.begin(), removed.end());
  EXPECT_EQ(List(u"/crowd"), WithDots(inMemory));
  Remount();
  EXPECT_EQ(List(u"/crowd"), WithDots(names));
  for (size_t i = 0; i < names.size(); i += 5) {
    // The same condition that chose the removed names. Steps of 5 meet both kinds: 5 was kept, 10
    // was made again.
    const bool again = i % 3 == 1;
    EXPECT_EQ(ReadFile(u"/crowd/" + names[i]), (again ? "again " : "") + Platform::ToUtf8(names[i]));
  }
}

// A failed change leaves no phantom entry in memory, and nothing on the container.
TEST_F(EfsNames, FailedChangesLeaveNoTrace) {
  for (int i = 0; i < 3; ++i) WriteFile(u"/f" + Platform::FromUtf8(std::to_string(i)), "");
  fs_.MakeDir(u"/sub");
  WriteFile(u"/sub/x", "moving");
  FillUntilFree(2);
  // Seven records with the filler: 4 + 7 * 520 = 3644. An eighth would end at 4164, past the 4096
  // of the first block.
  ASSERT_EQ(SizeOf(u"/"), 3644u) << "the root's first block is full: one more entry needs a block";
  const Names root{u".", u"..", u"f0", u"f1", u"f2", u"sub", u"filler"};

  // The folder's inode and the root's new record take both blocks; its own data finds none.
  ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.MakeDir(u"/late"); }, u"No free blocks available!");
  EXPECT_FALSE(fs_.Exists(u"/late"));
  // Both blocks taken before the failure are free again, and the root is back to seven records.
  EXPECT_EQ(FreeBlocks(), 2u);
  EXPECT_EQ(SizeOf(u"/"), 3644u);

  FillUntilFree(1);
  // With a single free block MakeDir gives a different error from the one it gave with two, so
  // callers have to expect both.
  ExpectError<TEFilesystem::NoSpaceErr>([&] { fs_.MakeDir(u"/late"); }, kNoFreeSpace);
  ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.Open(u"/late", 0, 0, odCreateNew, 0, 0); },
                                             u"No free blocks available!");
  EXPECT_FALSE(fs_.Exists(u"/late"));

  // A move whose new record finds no block puts the entry back where it was, name and all.
  FillUntilFree(0);
  ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.Rename(u"/sub/x", u"/moved"); }, u"No free blocks available!");
  EXPECT_FALSE(fs_.Exists(u"/moved"));
  EXPECT_EQ(List(u"/sub"), (Names{u".", u"..", u"x"}));
  EXPECT_EQ(ReadFile(u"/sub/x"), "moving");
  EXPECT_EQ(List(u"/"), root);

  fs_.Remove(u"/f0");
  // Works with the disk as full as it was left: a freed record is used, so the root does not have
  // to grow.
  fs_.Rename(u"/sub/x", u"/moved");  // takes f0's record
  Remount();
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", u"moved", u"f1", u"f2", u"sub", u"filler"}));
  EXPECT_EQ(ReadFile(u"/moved"), "moving");
}

}  // namespace
}  // namespace EFS::Testing
