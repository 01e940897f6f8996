// The life cycle of a file system: format, mount with its recovery notice, unmount, the current
// folder and the re-rooting of the name space.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "efs_fixture.h"
#include "engine/block_buffer_pool.h"
#include "engine/inode_manager.h"

namespace EFS::Testing {
namespace {

using namespace FilesystemErrors;
using Names = std::vector<WideString>;

// A wrong key decrypts the root's inode record to noise: the mount fails as a bad inode does,
// never with a message that blames some other structure.
void ExpectWrongKeyRefused(TEFilesystem& fs, IContainer& container) {
  try {
    MountFrom(fs, container, "wrong passphrase");
    ADD_FAILURE() << "a wrong key mounted";
  } catch (const TInodeManager::InvalidInodeErr& error) {
    // Which of the two messages appears depends on what the noise looks like, so both pass. An
    // EFException of another kind falls to the last handler, which prints its message into the
    // test's failure.
    EXPECT_TRUE(error.Message == TInodeManager::InvalidInodeErr::kBadSignature ||
                error.Message == TInodeManager::InvalidInodeErr::kNoSuchInode)
        << Platform::ToUtf8(error.Message);
  } catch (const EFException& other) {
    ADD_FAILURE() << "a wrong key failed with " << Platform::ToUtf8(other.Message);
  }
}

// Reports a size and fails the test on any transfer: for checks that come before the first one.
class TSizeOnlyContainer final : public IContainer {
 public:
  // The size is only a number handed back by GetSize, so a case can claim 2^40 bytes without any
  // memory behind it. Close and WaitForIO stay silent, since cleaning up after a refusal may call
  // them.
  explicit TSizeOnlyContainer(int64_t size) : size_(size) {}
  void SetOption1(uint32_t) override {}
  void SetOption2(uint32_t) override {}
  void Mount(uint16_t, const WideString&) override {}
  void Close() override {}
  int64_t GetSize() override { return size_; }
  void ReadBlock(TBlock&) override { ADD_FAILURE() << "read"; }
  void Read(void*, uint32_t) override { ADD_FAILURE() << "read"; }
  void WriteBlock(const TBlock&) override { ADD_FAILURE() << "write"; }
  void Write(const void*, uint32_t) override { ADD_FAILURE() << "write"; }
  void Seek(int64_t) override { ADD_FAILURE() << "seek"; }
  void ReadBlockAsync(TBlock&) override { ADD_FAILURE() << "read"; }
  void WriteBlockAsync(TBlock&) override { ADD_FAILURE() << "write"; }
  void WaitForIO() override {}

 private:
  int64_t size_;
};

// The array has four bytes with its closing zero; the calls below pass a length of 3 to leave that
// zero out of the key.
const uint8_t kKey[] = "key";

TEST(EfsFormat, RefusesWhatCannotHoldAFileSystem) {
  // One bit stands for one block: 4096 * 8 = 32,768 blocks per bitmap block, times 255 gives
  // 8,355,840 blocks, times 4096 bytes gives the limit. The table goes one block above it.
  const int64_t limit = 34'225'520'640;  // 255 bitmap blocks of 4096 bytes: 8,355,840 blocks
  const struct {
    const char* what;
    int64_t size;
    uint16_t blockSize;
    std::u16string_view message;
  } cases[] = {
      {"block size 512", 1 << 24, 512, kBadBlockSize},
      {"block size 1000", 1 << 24, 1000, kBadBlockSize},
      {"block size 0", 1 << 24, 0, kBadBlockSize},
      {"two blocks", 2 * 4096, 4096, kBadContainerSize},
      {"not whole blocks", (1 << 24) + 100, 4096, kBadContainerSize},
      {"no room for the root folder", 1029 * 4096, 4096, kBadContainerSize},
      {"above the layout's limit", limit + 4096, 4096, kBadContainerSize},
      {"far above it", int64_t{1} << 40, 4096, kBadContainerSize},
  };
  // Each case gets its own container and file system, so one refusal cannot influence the next.
  // Any read, write or seek before the refusal fails the test through the container.
  for (const auto& c : cases) {
    TSizeOnlyContainer container(c.size);
    TEFilesystem fs;
    fs.Init();
    ExpectError<TEFilesystem::Err>([&] { fs.Format(&container, c.blockSize, kKey, 3); }, c.message, c.what);
    EXPECT_FALSE(fs.IsMounted());
    // Unmount must also be harmless after a refused Format: no transfer may come from it either.
    fs.Unmount();
  }
  TEFilesystem fs;
  fs.Init();
  // A null container is reported as IOErr, unlike the Err for a bad size or block size, and Mount
  // refuses it in the same way as Format.
  ExpectError<TEFilesystem::IOErr>([&] { fs.Format(nullptr, 4096, kKey, 3); }, kNoContainer);
  ExpectError<TEFilesystem::IOErr>([&] { fs.Mount(nullptr, kKey, 3); }, kNoContainer);
}

TEST(EfsFormat, TheSmallestContainerThatHoldsTheLayoutFormats) {
  // One block more than the 1029 refused in the table above, so the two tests together pin the
  // exact lower limit.
  TMemoryContainer container(1030 * 4096);
  TEFilesystem fs;
  FormatInto(fs, container);
  // Starts at 1 because the expected answer is 0: a GetSpace that left the variable untouched
  // would not pass. The total counts the whole container, including the blocks the layout itself
  // takes up.
  uint64_t freeBytes = 1, total = 0;
  fs.GetSpace(freeBytes, total);
  EXPECT_EQ(freeBytes, 0u);
  EXPECT_EQ(total, 1030u * 4096);
  fs.Unmount();
  EXPECT_TRUE(CheckConsistency(container, kEfsPassphrase).Consistent());
}

TEST(EfsFormat, AFailedFormatStopsAndWritesNothingMore) {
  TMemoryContainer container(kEfsDefaultBlocks * 4096);
  // Atomic because the hook may run on another thread than the one that reads the count.
  std::atomic<int> attempts{0};
  container.FailWrite = [&attempts](uint64_t, uint32_t) {
    ++attempts;
    return true;
  };
  TEFilesystem fs;
  EXPECT_THROW(FormatInto(fs, container), TBlock::WriteErr);
  EXPECT_FALSE(fs.IsMounted());
  // Taken before Unmount, so that a write tried by Unmount itself counts as one too many. The
  // pause after it gives a late background write time to show up.
  const int afterFailure = attempts.load();
  fs.Unmount();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(attempts.load(), afterFailure);
}

// Adds nothing to the fixture but a name for the group. Its tests start with fs_ already formatted
// and mounted on container_.
class EfsLifecycle : public TEfsTest {};

TEST_F(EfsLifecycle, AFormattedFileSystemIsMountedAtItsEmptyRoot) {
  EXPECT_TRUE(fs_.IsMounted());
  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  EXPECT_EQ(List(u"/"), (Names{u".", u".."}));
  EXPECT_EQ(SizeOf(u"/"), 1044u);
}

TEST_F(EfsLifecycle, FilesAndFoldersSurviveARemount) {
  fs_.MakeDir(u"/docs");
  WriteFile(u"/docs/a.txt", "hello");
  Remount();
  EXPECT_EQ(List(u"/docs"), (Names{u".", u"..", u"a.txt"}));
  EXPECT_EQ(ReadFile(u"/docs/a.txt"), "hello");
}

TEST_F(EfsLifecycle, UnmountInvalidatesOpenHandlesAndDoesNothingTwice) {
  WriteFile(u"/f", "data");
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odOpenExisting, 0, 0);
  EFS_FIND_DATA data;
  const uint64_t listing = fs_.FindFirst(u"/", data);
  fs_.Unmount();
  EXPECT_FALSE(fs_.IsMounted());
  fs_.Unmount();
  // Closing a stale handle must pass quietly, as an exception here would end the test, while
  // GetSize and FindNext below must refuse theirs.
  fs_.Close(handle);
  uint64_t size = 0;
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.GetSize(handle, size); }, kInvalidHandle);
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.FindNext(listing, data); }, kInvalidHandle);
  MountFrom(fs_, container_);
  EXPECT_EQ(ReadFile(u"/f"), "data");
}

// Uses a bare object instead of the fixture, because the fixture would format it. Unmount is tried
// both before and after Init, and Exists has to answer false rather than throw.
TEST(EfsSetUp, UnmountOfAnObjectThatWasOnlySetUpDoesNothing) {
  TEFilesystem fs;
  fs.Unmount();
  fs.Init();
  fs.Unmount();
  EXPECT_FALSE(fs.IsMounted());
  EXPECT_FALSE(fs.Exists(u"/"));
}

TEST_F(EfsLifecycle, AWrongPassphraseWritesNothingAndLeavesNoFalseRecoveryNotice) {
  WriteFile(u"/f", "secret");
  fs_.Unmount();
  const std::vector<uint8_t> before = container_.Image();
  std::atomic<int> writes{0};
  // Returning false lets the write go through, so it is counted and also lands in the image. The
  // count catches even a write that would put the same bytes back.
  container_.FailWrite = [&writes](uint64_t, uint32_t) {
    ++writes;
    return false;
  };
  ExpectWrongKeyRefused(fs_, container_);
  EXPECT_FALSE(fs_.IsMounted());
  fs_.Unmount();
  EXPECT_EQ(writes.load(), 0);
  EXPECT_TRUE(container_.Image() == before);
  // The hook holds a reference to the local counter, so it has to go before the counter does, and
  // before the writes of later mounts.
  container_.FailWrite = nullptr;

  MountFrom(fs_, container_);  // no RecoverErr: nothing was left mounted
  EXPECT_EQ(ReadFile(u"/f"), "secret");
}

// Block buffers go back to a pool and to the allocator: a file's clear bytes must not stay in
// them once the file system is gone.
TEST_F(EfsLifecycle, NoClearFileBytesAreLeftInFreedBlockBuffersAfterUnmount) {
  const std::string marker = "clear text that must not outlive the mount 0123456789";
  std::string page;
  while (page.size() < 4096) page += marker;
  // The marker has 53 bytes, so 77 whole copies fill 4081 bytes and the cut leaves 15 bytes of the
  // next. Every block of the file therefore holds the marker whole, and a search within one buffer
  // can find it.
  page.resize(4096);
  // The test's own copies are made once and wiped, so that only the engine's memory is judged.
  std::string file;
  // Reserving all 262,144 bytes first keeps the appends from reallocating, which would leave freed
  // copies that the wipe below cannot reach.
  file.reserve(64 * page.size());
  for (int block = 0; block < 64; ++block) file += page;
  WriteFile(u"/clear", file);
  Remount();
  std::string back(file.size(), '\0');
  const uint64_t handle = fs_.Open(u"/clear", 0x2A0, 0, odOpenExisting, 0, 0);
  uint64_t read = 0;
  fs_.Read(handle, back.data(), back.size(), read);
  fs_.Close(handle);
  EXPECT_TRUE(back == file);
  fs_.Unmount();
  // A plain memset on memory that is not read again may be optimized away; explicit_bzero is not.
  explicit_bzero(back.data(), back.size());
  explicit_bzero(file.data(), file.size());

  // Every buffer the pool keeps, and whatever the allocator hands out again, is looked at.
  std::vector<uint8_t*> taken;
  int holding = 0;
  // All 2048 buffers, 8 MiB in total, are held until the loop ends. Giving each back at once could
  // bring the same one round again and leave the others unseen.
  for (int i = 0; i < 2048; ++i) {
    uint8_t* buffer = BlockBuffers::Take(4096, false);
    if (std::search(buffer, buffer + 4096, marker.begin(), marker.end()) != buffer + 4096) ++holding;
    taken.push_back(buffer);
  }
  for (uint8_t* buffer : taken) BlockBuffers::Give(buffer, 4096);
  EXPECT_EQ(holding, 0) << "freed block buffers still hold the file's clear bytes";
  MountFrom(fs_, container_);
}

TEST_F(EfsLifecycle, AMountAfterACrashEndsWithTheRecoveryNoticeAndIsUsable) {
  fs_.MakeDir(u"/d");
  WriteFile(u"/d/f", "before the crash");
  fs_.Init();  // the process ends while mounted: nothing more is written

  const std::vector<uint8_t> crashed = container_.Image();
  // The wrong key is tried first on purpose: it must not use up the recovery, which the right key
  // still has to find waiting below.
  ExpectWrongKeyRefused(fs_, container_);
  EXPECT_TRUE(container_.Image() == crashed) << "a wrong key replays nothing";

  // RecoverErr is a notice and not a failure: it is thrown once the mount is complete, so the file
  // system is usable after the catch.
  ExpectError<TEFilesystem::RecoverErr>([&] { MountFrom(fs_, container_); }, kRecovered);
  EXPECT_TRUE(fs_.IsMounted());
  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  WriteFile(u"/after", "x");
  Remount();  // clean this time
  EXPECT_EQ(ReadFile(u"/after"), "x");
}

TEST_F(EfsLifecycle, APowerCutRightAfterFormatLeavesAFileSystemThatMounts) {
  fs_.Init();  // the process ends the moment Format returned
  ExpectError<TEFilesystem::RecoverErr>([&] { MountFrom(fs_, container_); }, kRecovered);
  EXPECT_EQ(List(u"/"), (Names{u".", u".."}));
}

TEST_F(EfsLifecycle, AJournalThatCannotBeReadEndsTheMountWithTheOtherNotice) {
  WriteFile(u"/f", "x");
  fs_.Unmount();
  // Mark the container mounted (as a crash leaves it) and wipe the journal's header.
  TTestVolume volume(container_, FastSettings(), kEfsPassphrase);
  volume.Mount();
  // The position comes from the superblock, which has to be asked while the volume is mounted, so
  // before Abandon. Multiplied by 4096, the block number becomes the byte offset to overwrite.
  const uint64_t journal = volume.Manager().Superblock().JournalStart();
  volume.Abandon();
  container_.OverwriteRaw(journal * 4096, std::vector<uint8_t>(4096, 0));

  ExpectError<TEFilesystem::RecoverErr>([&] { MountFrom(fs_, container_); }, kNotRecovered);
  EXPECT_TRUE(fs_.IsMounted());
  // The file was complete at the clean Unmount above, so losing the journal costs it nothing.
  EXPECT_EQ(ReadFile(u"/f"), "x");
}

TEST_F(EfsLifecycle, ChangeDirAndRelativePaths) {
  fs_.MakeDir(u"/a");
  fs_.MakeDir(u"/a/b");
  WriteFile(u"/a/file", "");
  fs_.ChangeDir(u"/a");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/a");
  fs_.ChangeDir(u"b");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/a/b");
  // Two steps up from /a/b: first /a, then the root.
  fs_.ChangeDir(u"../..");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  // Backslashes separate names just as slashes do: from the root this goes to a, then b, then back
  // up to /a.
  fs_.ChangeDir(u"a\\b\\..");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/a");
  WriteFile(u"rel", "r");
  EXPECT_EQ(ReadFile(u"/a/rel"), "r");
  EXPECT_EQ(List(u"b"), (Names{u".", u".."}));
  ExpectError<TEFilesystem::InvalidFileErr>([&] { fs_.ChangeDir(u"/a/file"); }, kNotADirectory);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.ChangeDir(u"/missing"); }, kNoSuchFile);
  EXPECT_EQ(fs_.GetCurrentDir(), u"/a") << "a failed change leaves the current folder";
}

TEST_F(EfsLifecycle, ReRootingNarrowsTheNameSpaceUntilUnmount) {
  fs_.MakeDir(u"/Public");
  fs_.MakeDir(u"/Private");
  WriteFile(u"/Private/secret", "hidden");
  WriteFile(u"/Public/notes", "old");
  WriteFile(u"/audit", "");
  // This handle's file lies outside the coming root and the next one's inside it; both must
  // outlive the change.
  const uint64_t audit = fs_.Open(u"/audit", 0, 0, odOpenExisting, 0, 0);
  const uint64_t notes = fs_.Open(u"/Public/notes", 0, 0, odOpenExisting, 0, 0);

  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.SetRootDir(u"/missing"); }, kNoSuchFile);
  // The refused call before this one left the root as it was, so /audit still names the file in
  // the full tree.
  ExpectError<TEFilesystem::InvalidFileErr>([&] { fs_.SetRootDir(u"/audit"); }, kNotADirectory);
  fs_.SetRootDir(u"/Public");

  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", u"notes"}));
  EXPECT_EQ(List(u"/.."), List(u"/")) << "\"..\" cannot leave the new root";
  // Tries the old absolute name, a climb from the root, a relative climb, and the new root's own
  // old name, which would now mean /Public/Public.
  for (const char16_t* outside : {u"/Private", u"/../Private/secret", u"../audit", u"/Public"})
    EXPECT_FALSE(fs_.Exists(outside)) << Platform::ToUtf8(WideString(outside));
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { fs_.Open(u"/../Private/secret", 0, 0, odOpenExisting, 0, 0); },
                                           kNoSuchFile);
  ExpectError<TEFilesystem::Err>([&] { fs_.Rename(u"/", u"/x"); }, kRootCannotMove);
  ExpectError<TEFilesystem::DirNotEmptyErr>([&] { fs_.Remove(u"/"); }, kDirNotEmpty);

  // Handles opened before keep working, and keep their entries busy in the new tree.
  ExpectError<TEFilesystem::FileBusyErr>([&] { fs_.Remove(u"/notes"); }, kFileBusy);
  uint64_t written = 0;
  // The new text is as long as the old and starts at position 0, so it replaces "old" completely.
  fs_.Write(notes, "new", 3, written);
  fs_.Write(audit, "entry", 5, written);
  EXPECT_EQ(ReadFile(u"/notes"), "new");
  fs_.MakeDir(u"/sub");
  fs_.ChangeDir(u"sub");
  EXPECT_EQ(fs_.GetCurrentDir(), u"/sub");
  // An open handle keeps its entry busy, as the refused Remove showed, so both are closed before
  // the move.
  fs_.Close(notes);
  fs_.Close(audit);
  fs_.Rename(u"/notes", u"/sub/notes");

  // The full tree is back after this, so /sub/notes is found under /Public, and the write to audit
  // can at last be checked by name.
  Remount();
  EXPECT_EQ(List(u"/"), (Names{u".", u"..", u"Public", u"Private", u"audit"}));
  EXPECT_EQ(ReadFile(u"/Public/sub/notes"), "new");
  EXPECT_EQ(ReadFile(u"/Private/secret"), "hidden");
  EXPECT_EQ(ReadFile(u"/audit"), "entry");
}

}  // namespace
}  // namespace EFS::Testing
