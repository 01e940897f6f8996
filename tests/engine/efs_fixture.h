#pragma once
// A file system formatted into a container in memory, with the short waits tests use, and the
// small helpers the file-system tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "consistency_check.h"
#include "engine/block_manager.h"
#include "engine/efilesystem.h"
#include "engine/efstream.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS::Testing {

inline constexpr std::string_view kEfsPassphrase = "file system passphrase";
// Room for the layout (1030 blocks at least) and a few MiB of files.
inline constexpr uint64_t kEfsDefaultBlocks = 2048;

inline void FormatInto(TEFilesystem& fs, IContainer& container, std::string_view passphrase = kEfsPassphrase,
                       const TBlockManagerSettings& settings = FastSettings()) {
  fs.SetBlockManagerSettings(settings);
  fs.Init();
  fs.Format(&container, 4096, reinterpret_cast<const uint8_t*>(passphrase.data()),
            static_cast<uint16_t>(passphrase.size()));
}

inline void MountFrom(TEFilesystem& fs, IContainer& container, std::string_view passphrase = kEfsPassphrase,
                      const TBlockManagerSettings& settings = FastSettings()) {
  fs.SetBlockManagerSettings(settings);
  fs.Init();
  fs.Mount(&container, reinterpret_cast<const uint8_t*>(passphrase.data()), static_cast<uint16_t>(passphrase.size()));
}

// The whole file behind an open handle, read from its start.
inline std::string ReadThrough(TEFilesystem& fs, uint64_t handle) {
  fs.Seek(handle, 0, skBegin);
  uint64_t size = 0;
  fs.GetSize(handle, size);
  std::string bytes(size, '\0');
  uint64_t read = 0;
  if (size > 0) fs.Read(handle, bytes.data(), size, read);
  bytes.resize(read);
  return bytes;
}

// The file made anew (or opened as the disposition says) and given exactly these bytes.
inline void WriteWholeFile(TEFilesystem& fs, const WideString& path, const std::string& bytes,
                           uint32_t disposition = odCreateOrTruncate) {
  const uint64_t handle = fs.Open(path, 0x2A0, 0, disposition, 0, 0);
  uint64_t written = 0;
  if (!bytes.empty()) fs.Write(handle, bytes.data(), bytes.size(), written);
  fs.Close(handle);
}

// The whole file.
inline std::string ReadWholeFile(TEFilesystem& fs, const WideString& path) {
  const uint64_t handle = fs.Open(path, 0x2A0, 0, odOpenExisting, 0, 0);
  std::string bytes = ReadThrough(fs, handle);
  fs.Close(handle);
  return bytes;
}

// The first size bytes of a file read through a TEFStream, piece bytes at a time; a read that
// stops early is a failure and ends what is returned.
inline std::string ReadWithStream(TEFilesystem& fs, const WideString& path, size_t size, int32_t piece) {
  TEFStream stream(path, TEFStream::fmOpenRead, &fs);
  std::string bytes(size, '\0');
  size_t done = 0;
  while (done < size) {
    const int32_t read = stream.Read(bytes.data() + done, std::min<int32_t>(piece, static_cast<int32_t>(size - done)));
    if (read <= 0) {
      ADD_FAILURE() << "the stream stopped after " << done << " of " << size << " bytes";
      break;
    }
    done += static_cast<size_t>(read);
  }
  bytes.resize(done);
  return bytes;
}

// Runs the call and expects it to raise exactly the error class E with the message given.
template <typename E>
void ExpectError(const std::function<void()>& call, std::u16string_view message, const char* what = "") {
  try {
    call();
    ADD_FAILURE() << "no error from " << what;
  } catch (const E& error) {
    EXPECT_EQ(typeid(error), typeid(E)) << what;
    EXPECT_EQ(error.Message, message) << what;
  } catch (const EFException& other) {
    ADD_FAILURE() << what << ": unexpected " << typeid(other).name() << " " << Platform::ToUtf8(other.Message);
  }
}

class TEfsTest : public ::testing::Test {
 protected:
  explicit TEfsTest(uint64_t blocks = kEfsDefaultBlocks, const TBlockManagerSettings& settings = FastSettings())
      : container_(blocks * 4096), settings_(settings) {}

  void SetUp() override { FormatInto(fs_, container_, kEfsPassphrase, settings_); }
  // Whatever a test did, the file system it leaves behind is whole.
  void TearDown() override {
    fs_.Unmount();
    const TConsistencyReport report = CheckConsistency(container_, kEfsPassphrase);
    EXPECT_TRUE(report.Consistent()) << report.Describe();
  }

  // A clean unmount, then a mount of what the container holds.
  void Remount() {
    fs_.Unmount();
    MountFrom(fs_, container_, kEfsPassphrase, settings_);
  }

  void WriteFile(const WideString& path, const std::string& bytes, uint32_t disposition = odCreateOrTruncate) {
    WriteWholeFile(fs_, path, bytes, disposition);
  }
  std::string ReadFile(const WideString& path) { return ReadWholeFile(fs_, path); }

  // The names a listing returns, "." and ".." included.
  std::vector<WideString> List(const WideString& folder) {
    std::vector<WideString> names;
    EFS_FIND_DATA data;
    const uint64_t handle = fs_.FindFirst(folder, data);
    do names.push_back(data.Name);
    while (fs_.FindNext(handle, data));
    fs_.FindClose(handle);
    return names;
  }

  uint64_t SizeOf(const WideString& path) {
    uint64_t size = 0;
    fs_.GetSizeByPath(path, size);
    return size;
  }

  TMemoryContainer container_;
  TEFilesystem fs_;
  // The block manager's, at the format and at every remount.
  TBlockManagerSettings settings_;
};

}  // namespace EFS::Testing
