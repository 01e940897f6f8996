// A file larger than 4 GiB in a container file on disk: every byte position past 2^32 must reach
// its own block, not one 4 GiB lower, and keep doing so after a remount. The container file is
// sparse until the file's bytes reach it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "efs_fixture.h"
#include "engine/efs_handle_raii.h"
#include "engine/winfile_container.h"
#include "platform/wide_string.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t k4GiB = uint64_t{1} << 32;
constexpr uint64_t kPiece = 1 << 20;
// Pieces start this far off the boundary, so that one write and one read cross it.
constexpr uint64_t kSkew = 3 * 4096 + 17;
constexpr uint64_t kFileSize = k4GiB + 3 * kPiece + 5;
// The file, the layout and room to spare.
constexpr uint64_t kContainerBytes = k4GiB + 96 * kPiece;
const WideString kPath = u"/large.bin";

// Each byte tells its position: a position cut to 32 bits reads other bytes.
uint8_t ByteAt(uint64_t position) {
  return static_cast<uint8_t>((position * 131) ^ (position >> 32) * 29 ^ (position >> 12));
}

std::string Expected(uint64_t from, uint64_t count) {
  std::string bytes(count, '\0');
  for (uint64_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(ByteAt(from + i));
  return bytes;
}

// The container file, formatted or mounted, and unmounted cleanly at the end of the scope.
class TMountedContainer {
 public:
  TMountedContainer(const std::filesystem::path& path, bool format) {
    container_.Mount(IContainer::kModeReadWrite, Platform::FromUtf8(path.string()));
    format ? FormatInto(fs_, container_) : MountFrom(fs_, container_);
  }
  ~TMountedContainer() {
    fs_.Unmount();
    container_.Close();
  }
  TEFilesystem& Fs() { return fs_; }

 private:
  TWinfileContainer container_;
  TEFilesystem fs_;
};

class LargeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) / ("kelvane_large_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const std::filesystem::space_info space = std::filesystem::space(folder_);
    if (space.available < kFileSize + 2 * kPiece * 64) GTEST_SKIP() << "no room for a file of 4 GiB";
    path_ = folder_ / "safe.efs";
    { std::ofstream(path_, std::ios::binary); }
    std::filesystem::resize_file(path_, kContainerBytes);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string ReadAt(TEFilesystem& fs, uint64_t handle, uint64_t from, uint64_t count) {
    EXPECT_EQ(fs.Seek(handle, static_cast<int64_t>(from), skBegin), from);
    std::string bytes(count, '\0');
    uint64_t read = 0;
    fs.Read(handle, bytes.data(), count, read);
    bytes.resize(read);
    return bytes;
  }

  static void WriteAt(TEFilesystem& fs, uint64_t handle, uint64_t from, const std::string& bytes) {
    ASSERT_EQ(fs.Seek(handle, static_cast<int64_t>(from), skBegin), from);
    uint64_t written = 0;
    fs.Write(handle, bytes.data(), bytes.size(), written);
    ASSERT_EQ(written, bytes.size());
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(LargeFile, BytesPast4GiBKeepTheirPlacesAcrossARemount) {
  {
    TMountedContainer mounted(path_, true);
    TEFilesystem& fs = mounted.Fs();
    TEFSFileHandleRAII file(&fs, fs.Open(kPath, 0x2A0, 0, odCreateNew, 0, 0));
    for (uint64_t from = 0; from < kFileSize;) {
      const uint64_t count = std::min(kPiece - (from == 0 ? kPiece - kSkew : 0), kFileSize - from);
      WriteAt(fs, file.Handle(), from, Expected(from, count));
      from += count;
    }
    uint64_t size = 0;
    fs.GetSize(file.Handle(), size);
    EXPECT_EQ(size, kFileSize);
  }
  {
    TMountedContainer mounted(path_, false);
    TEFilesystem& fs = mounted.Fs();
    TEFSFileHandleRAII file(&fs, fs.Open(kPath, 0x2A0, 0, odOpenExisting, 0, 0));
    uint64_t size = 0;
    fs.GetSize(file.Handle(), size);
    ASSERT_EQ(size, kFileSize);
    struct Span {
      const char* what;
      uint64_t from;
      uint64_t count;
    };
    const Span spans[] = {
        {"the start", 0, 3 * 4096},
        {"across 2^32", k4GiB - 5000, 10000},
        {"the block past 2^32", k4GiB, 4096},
        {"the end", kFileSize - 9000, 9000},
    };
    for (const Span& span : spans) {
      SCOPED_TRACE(span.what);
      EXPECT_TRUE(ReadAt(fs, file.Handle(), span.from, span.count) == Expected(span.from, span.count));
    }
    EXPECT_EQ(ReadAt(fs, file.Handle(), kFileSize - 4, 100).size(), 4u);

    // Bytes written over the file past 2^32 replace those, not the ones 4 GiB lower.
    WriteAt(fs, file.Handle(), k4GiB - 100, std::string(300, 'x'));
  }
  TMountedContainer mounted(path_, false);
  TEFilesystem& fs = mounted.Fs();
  TEFSFileHandleRAII file(&fs, fs.Open(kPath, 0x2A0, 0, odOpenExisting, 0, 0));
  EXPECT_TRUE(ReadAt(fs, file.Handle(), k4GiB - 100, 300) == std::string(300, 'x'));
  EXPECT_TRUE(ReadAt(fs, file.Handle(), k4GiB + 200, 4000) == Expected(k4GiB + 200, 4000));
  EXPECT_TRUE(ReadAt(fs, file.Handle(), 0, 4096) == Expected(0, 4096));
  EXPECT_TRUE(ReadAt(fs, file.Handle(), 100, 300) == Expected(100, 300));
}

}  // namespace
}  // namespace EFS::Testing
