#pragma once
// A private temporary folder on the host for one test, removed with everything in it when the
// test ends, and small helpers to put files there and read them back.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace FileManTesting {

class THostFolder {
 public:
  // Below the given folder, or below the test's temporary folder.
  explicit THostFolder(const std::string& parent = "");
  ~THostFolder();
  THostFolder(const THostFolder&) = delete;
  THostFolder& operator=(const THostFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a name below the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  QString Q(const std::string& name = "") const { return QString::fromStdString(name.empty() ? path_ : *this / name); }

 private:
  std::string path_;
};

// A tmpfs of a few bytes mounted on a new folder, so that writes meet a full disk. Mounting
// needs the right to; without it Mounted() is false and the test skips.
class TSmallDisk {
 public:
  explicit TSmallDisk(uint64_t bytes);
  ~TSmallDisk();
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const THostFolder& Folder() const { return folder_; }

 private:
  THostFolder folder_;
  bool mounted_ = false;
};

// Another process that holds the file open for reading, without any lock, as an editor or a
// viewer does, until the object ends. Held() is false when the child could not open it.
class THeldByOtherProcess {
 public:
  explicit THeldByOtherProcess(const std::string& path);
  ~THeldByOtherProcess();
  THeldByOtherProcess(const THeldByOtherProcess&) = delete;
  THeldByOtherProcess& operator=(const THeldByOtherProcess&) = delete;

  bool Held() const { return held_; }

 private:
  int child_ = -1;
  bool held_ = false;
};

// Bytes that differ from block to block and file to file, so a misplaced chunk shows.
std::vector<uint8_t> Pattern(uint64_t size, uint32_t seed = 1);
void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadHostFile(const std::string& path);
// Access and modification time, in seconds since 1970.
void SetHostTimes(const std::string& path, int64_t access, int64_t modification);
struct THostTimes {
  int64_t access = 0;
  int64_t modification = 0;
};
THostTimes HostTimes(const std::string& path);

}  // namespace FileManTesting
