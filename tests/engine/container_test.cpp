/*
 * Checks TWinfileContainer against real files on disk. A typical test creates a temporary file of
 * zeroed blocks, mounts it, moves patterned blocks through the container and compares the bytes,
 * sometimes through a second descriptor that bypasses the container. Locking tests fork a child,
 * because the exclusive hold must also work between processes. The remaining tests cover refused
 * modes, short transfers, use after closing, the fallback to buffered I/O and overlapped
 * transfers, whose results are read from the block after WaitForIO.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "container_tools.h"
#include "engine/block.h"
#include "engine/winfile_container.h"

using namespace EFS;
using EFS::Testing::TTempContainerFile;

namespace {

// Must equal the default block size of TTempContainerFile and RawBlock, since most tests create
// and read files without passing it.
constexpr uint16_t kBlockSize = 4096;

// Writes a pattern modulo 256: seed 7 gives 7, 20, 33 and, at index 20, 267 - 256 = 11. Blocks
// filled from different seeds differ in every byte, so a swapped or misplaced block cannot compare
// equal.
void Fill(TBlock& block, uint8_t seed) {
  for (size_t i = 0; i < block.Size(); ++i) block.Buffer()[i] = static_cast<uint8_t>(seed + i * 13);
}

bool OnTmpfs(const std::string& path) {
  struct statfs info {};
  return ::statfs(path.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// Compares as many bytes as a holds, so b must be at least that large.
bool SameBytes(const TBlock& a, const TBlock& b) { return std::memcmp(a.Buffer(), b.Buffer(), a.Size()) == 0; }

// Whether another process can take the file's lock, as a second opener would.
bool AnotherProcessCanLock(const std::string& path) {
  // An flock belongs to the open file description, so the child opens the path itself instead of
  // using a descriptor inherited from the parent. It leaves through _exit, which keeps it from
  // running the parent's exit handlers, and any lock it took ends with it.
  const pid_t child = ::fork();
  if (child == 0) {
    const int handle = ::open(path.c_str(), O_RDWR);
    ::_exit(handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal counts as unable to lock.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(WinfileContainer, MissingFileFailsToMountAndIsNotCreated) {
  const std::string path = ::testing::TempDir() + "kelvane-no-such-container.efs";
  TWinfileContainer container;
  try {
    container.Mount(IContainer::kModeReadWrite, Platform::FromUtf8(path));
    FAIL() << "a missing container mounted";
  } catch (const IContainer::MountErr& error) {
    EXPECT_EQ(error.Message, WindowsErrorText(ENOENT));
  }
  struct stat status {};
  EXPECT_NE(::stat(path.c_str(), &status), 0) << "mount created the file";
  EXPECT_TRUE(container.Path().empty()) << "the path is kept only after a successful open";
}

TEST(WinfileContainer, IsHeldExclusivelyAgainstThisAndOtherProcesses) {
  TTempContainerFile file(4);
  TWinfileContainer first;
  first.Mount(IContainer::kModeReadWrite, file.WidePath());
  EXPECT_FALSE(AnotherProcessCanLock(file.Path()));

  TWinfileContainer second;
  EXPECT_THROW(second.Mount(IContainer::kModeReadWrite, file.WidePath()), IContainer::MountErr);
  // The same object has now failed to mount twice and is mounted again below, so a refused mount
  // must leave it reusable.
  EXPECT_THROW(second.Mount(0, file.WidePath()), IContainer::MountErr) << "read-only openers are refused too";

  first.Close();
  EXPECT_NO_THROW(second.Mount(IContainer::kModeReadWrite, file.WidePath()));
  EXPECT_EQ(second.Path(), file.WidePath());
  EXPECT_EQ(second.Mode(), IContainer::kModeReadWrite);
}

TEST(WinfileContainer, RefusesAFileAnotherProcessHolds) {
  TTempContainerFile file(4);
  // The child reports on locked, then blocks reading release until the parent closes the write
  // end. Each side closes the ends it does not use; if the child kept its copy of release[1], its
  // read would never see end of file.
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int handle = ::open(file.Path().c_str(), O_RDWR);
    ::close(locked[0]);
    ::close(release[1]);
    const char ok = handle >= 0 && ::flock(handle, LOCK_EX) == 0 ? 1 : 0;
    (void)!::write(locked[1], &ok, 1);
    char wait;
    (void)!::read(release[0], &wait, 1);
    ::_exit(0);
  }
  ::close(locked[1]);
  ::close(release[0]);
  char ok = 0;
  // Waiting for this byte ensures the lock is held before the mount is tried.
  ASSERT_EQ(::read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);

  TWinfileContainer container;
  EXPECT_THROW(container.Mount(IContainer::kModeReadWrite, file.WidePath()), IContainer::MountErr);

  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  ::close(locked[0]);
  EXPECT_NO_THROW(container.Mount(IContainer::kModeReadWrite, file.WidePath())) << "the lock ends with its holder";
}

TEST(WinfileContainer, ClosingOrDestroyingLetsGoOfTheFile) {
  TTempContainerFile file(2);
  {
    // No Close call here: the end of the scope tests the destructor.
    TWinfileContainer container;
    container.Mount(IContainer::kModeReadWrite, file.WidePath());
  }
  EXPECT_TRUE(AnotherProcessCanLock(file.Path()));
}

TEST(WinfileContainer, ReadsAndWritesWholeBlocksAtThePosition) {
  TTempContainerFile file(8);
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, file.WidePath());
  if (!OnTmpfs(::testing::TempDir())) {
    EXPECT_TRUE(container.IsUnbuffered());
  }
  EXPECT_EQ(container.GetSize(), 8 * kBlockSize);

  TBlock written(kBlockSize, 0);
  Fill(written, 7);
  // Block 5 starts at byte 20480; the write moves the position to 24576, so the next block lands
  // in block 6 without another seek.
  container.Seek(5 * kBlockSize);
  container.WriteBlock(written);
  EXPECT_EQ(file.RawBlock(5), std::vector<uint8_t>(written.Buffer(), written.Buffer() + kBlockSize))
      << "a completed write is in the file";

  // The position moves on with each transfer.
  TBlock next(kBlockSize, 0);
  Fill(next, 99);
  container.WriteBlock(next);
  container.Seek(5 * kBlockSize);
  TBlock first(kBlockSize, 0), second(kBlockSize, 0);
  container.ReadBlock(first);
  container.ReadBlock(second);
  EXPECT_TRUE(SameBytes(first, written));
  EXPECT_TRUE(SameBytes(second, next));
  EXPECT_EQ(container.GetSize(), 8 * kBlockSize);
}

TEST(WinfileContainer, TransfersThatCannotCompleteFail) {
  TTempContainerFile file(2);
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, file.WidePath());
  TBlock block(kBlockSize, 0);

  // Seeking to byte 8192, exactly the end, is accepted; only the read fails.
  container.Seek(2 * kBlockSize);
  EXPECT_THROW(container.ReadBlock(block), IContainer::ReadErr) << "a read past the end is short, never accepted";
  container.Seek(kBlockSize);
  // Aligned as unbuffered I/O requires, so the failure comes from the length: 8192 bytes are asked
  // for at offset 4096, where only 4096 remain.
  auto buffer = std::unique_ptr<uint8_t, decltype(&std::free)>(
      static_cast<uint8_t*>(std::aligned_alloc(4096, 2 * kBlockSize)), &std::free);
  EXPECT_THROW(container.Read(buffer.get(), 2 * kBlockSize), IContainer::ReadErr) << "half a transfer is a failure";
  // The uint16_t is promoted to int before negation, so the offset is -4096, not a wrapped
  // positive value.
  EXPECT_THROW(container.Seek(-kBlockSize), IContainer::SeekErr);

  container.Close();
  EXPECT_THROW(container.WriteBlock(block), IContainer::WriteErr);
  EXPECT_THROW(container.GetSize(), IContainer::SeekErr);
  EXPECT_THROW(container.Seek(0), IContainer::SeekErr);
}

TEST(WinfileContainer, OtherModesOpenReadOnly) {
  TTempContainerFile file(2);
  TWinfileContainer container;
  container.Mount(1, file.WidePath());
  TBlock block(kBlockSize, 0);
  container.Seek(0);
  EXPECT_NO_THROW(container.ReadBlock(block));
  // Returns to a block that was just read successfully, so the mode, not the position, makes the
  // write fail.
  container.Seek(0);
  EXPECT_THROW(container.WriteBlock(block), IContainer::WriteErr);
}

TEST(WinfileContainer, FallsBackToBufferedIoWhereUnbufferedIsRefused) {
  if (!OnTmpfs("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  TTempContainerFile file(2, kBlockSize, "/dev/shm");
  // Probes whether the fallback can be provoked at all: where tmpfs accepts O_DIRECT, the mount
  // would not need it.
  const int direct = ::open(file.Path().c_str(), O_RDWR | O_DIRECT);
  if (direct >= 0) {
    ::close(direct);
    GTEST_SKIP() << "this kernel's tmpfs takes O_DIRECT";
  }
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, file.WidePath());
  EXPECT_FALSE(container.IsUnbuffered());
  TBlock written(kBlockSize, 0), read(kBlockSize, 0);
  Fill(written, 3);
  container.Seek(kBlockSize);
  container.WriteBlock(written);
  container.Seek(kBlockSize);
  container.ReadBlock(read);
  EXPECT_TRUE(SameBytes(written, read));
}

TEST(WinfileContainer, OverlappedTransfersCompleteInWaitForIO) {
  TTempContainerFile file(4);
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, file.WidePath());
  EXPECT_NO_THROW(container.WaitForIO()) << "nothing pending returns at once";

  TBlock written(kBlockSize, 3);
  Fill(written, 41);
  // BeginIO comes before the transfer is queued, and the block is idle again once WaitForIO
  // returns. There is no Seek: the block's own number, 3, selects the last of the four blocks.
  written.BeginIO();
  container.WriteBlockAsync(written);
  container.WaitForIO();
  EXPECT_TRUE(written.IsIdle());

  TBlock read(kBlockSize, 3);
  // The pin taken here is expected to be gone when the read completes, without an explicit unpin.
  read.Pin();
  read.BeginIO();
  container.ReadBlockAsync(read);
  container.WaitForIO();
  EXPECT_TRUE(read.IsIdle());
  EXPECT_EQ(read.Pins(), 0);
  EXPECT_TRUE(read.HasFlag(bfValid));
  EXPECT_TRUE(SameBytes(read, written));

  // A block beyond the end: the failure stays on the block and it is not marked valid.
  TBlock missing(kBlockSize, 9);
  missing.BeginIO();
  container.ReadBlockAsync(missing);
  // Returns normally although the read failed; the error surfaces only when CheckError is called
  // on the block.
  container.WaitForIO();
  EXPECT_TRUE(missing.IsIdle());
  EXPECT_FALSE(missing.HasFlag(bfValid));
  EXPECT_THROW(missing.CheckError(), TBlock::ReadErr);
}
