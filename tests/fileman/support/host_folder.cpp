/*
 * Gives tests real host conditions: a private folder, a disk that fills up, a file held open
 * elsewhere, and files with known bytes and times. The classes undo their effect in their
 * destructors, and TSmallDisk builds on THostFolder for its mount point.
 */
#include "fileman/support/host_folder.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace FileManTesting {

THostFolder::THostFolder(const std::string& parent) {
  std::string base = parent.empty() ? ::testing::TempDir() : parent + "/";
  std::string pattern = base + "kelvane-host-XXXXXX";
  // mkdtemp() replaces the X characters in pattern itself, so path_ is taken from it afterwards. A
  // constructor cannot use ASSERT, hence ADD_FAILURE.
  if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a folder below " << base;
  path_ = pattern;
}

THostFolder::~THostFolder() {
  // Read-only files and folders made by a test must not stop the clean-up.
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // A folder is visited before the iterator enters it, so one without permissions becomes
    // readable in time. Links are left out because chmod() follows them and would change a target
    // that may lie outside.
    if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, error);
}

TSmallDisk::TSmallDisk(uint64_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  mounted_ = ::mount("kelvane-small-disk", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TSmallDisk::~TSmallDisk() {
  // This runs before folder_ is destroyed; a folder that is still a mount point could not be
  // removed. MNT_DETACH works even while files on the disk are open.
  if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
}

THeldByOtherProcess::THeldByOtherProcess(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    const char answer = ::open(path.c_str(), O_RDONLY) >= 0 ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  char answer = 'n';
  // The read blocks until the child has tried to open the file, so Held() is settled when the
  // constructor returns.
  if (child_ > 0 && ::read(ready[0], &answer, 1) == 1) held_ = answer == 'y';
  ::close(ready[0]);
  ::close(ready[1]);
}

THeldByOtherProcess::~THeldByOtherProcess() {
  // Without a child, child_ is -1, and kill(-1) would signal every process this user may signal.
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
}

std::vector<uint8_t> Pattern(uint64_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (uint64_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetHostTimes(const std::string& path, int64_t access, int64_t modification) {
  const timespec times[2] = {{access, 0}, {modification, 0}};
  // Sets the times of a link itself, not of its target, to match the lstat() in HostTimes().
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

THostTimes HostTimes(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return {status.st_atim.tv_sec, status.st_mtim.tv_sec};
}

}  // namespace FileManTesting
