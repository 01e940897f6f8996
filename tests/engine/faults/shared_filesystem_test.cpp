// Several threads on one file system at once, as the window thread and the media player's
// reader thread use it: writers, each in a folder of its own and through handles of its own
// (kept open across calls, two on one file at times), a reader streaming a shared file, a
// thread listing every folder over and over and one that flushes. The file system's lock
// serialises them, the engine's own threads run beside them; under ThreadSanitizer nothing
// may race, and every thread finds exactly the data it wrote, also after a remount.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "consistency_check.h"
#include "engine/efs_fixture.h"
#include "engine/efs_handle_raii.h"
#include "engine/efstream.h"
#include "memory_container.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t kBlocks = 4096;
constexpr int kWriters = 3;
constexpr int kWriterSteps = 150;
constexpr uint16_t kAccess = 0x2A0;

std::string Pattern(uint64_t salt, size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(salt * 31 + i * 7 + i / 509);
  return bytes;
}

WideString Wide(const std::string& text) { return Platform::FromUtf8(text); }

// One writer: files in its own folder, each with an open handle, changed at random and read
// back after every change.
class TWriter {
 public:
  TWriter(TEFilesystem& fs, int index) : fs_(fs), folder_("/w" + std::to_string(index)), random_(index + 1) {}

  void Run() {
    fs_.MakeDir(Wide(folder_));
    for (int step = 0; step < kWriterSteps; ++step) {
      const int choice = std::uniform_int_distribution<int>(0, 9)(random_);
      if (files_.empty() || choice == 0) {
        Create();
      } else if (choice <= 5) {
        Write();
      } else if (choice == 6) {
        Truncate();
      } else if (choice == 7) {
        Rename();
      } else if (choice == 8) {
        ReadThroughSecondHandle();
      } else {
        Remove();
      }
    }
    for (auto& [name, file] : files_) fs_.Close(file.handle);
  }

  // The files as this writer left them, by path.
  std::map<std::string, std::string> Expected() const {
    std::map<std::string, std::string> expected;
    for (const auto& [name, file] : files_) expected[folder_ + "/" + name] = file.bytes;
    return expected;
  }

 private:
  struct TOpenFile {
    uint64_t handle;
    std::string bytes;
  };

  std::map<std::string, TOpenFile>::iterator AnyFile() {
    auto file = files_.begin();
    std::advance(file, std::uniform_int_distribution<size_t>(0, files_.size() - 1)(random_));
    return file;
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  void Verify(const std::string& name) {
    const TOpenFile& file = files_.at(name);
    ASSERT_EQ(ReadThrough(fs_, file.handle), file.bytes) << PathOf(name);
  }

  void Create() {
    const std::string name = "f" + std::to_string(created_++);
    files_[name] = {fs_.Open(Wide(PathOf(name)), kAccess, 0, odCreateNew, 0, 0), ""};
  }

  void Write() {
    auto file = AnyFile();
    std::string& bytes = file->second.bytes;
    const uint64_t position = std::uniform_int_distribution<uint64_t>(0, bytes.size())(random_);
    const std::string data = Pattern(random_(), std::uniform_int_distribution<size_t>(1, 20000)(random_));
    fs_.Seek(file->second.handle, static_cast<int64_t>(position), skBegin);
    uint64_t written = 0;
    fs_.Write(file->second.handle, data.data(), data.size(), written);
    if (bytes.size() < position + data.size()) bytes.resize(position + data.size());
    bytes.replace(position, data.size(), data);
    Verify(file->first);
  }

  void Truncate() {
    auto file = AnyFile();
    std::string& bytes = file->second.bytes;
    bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(random_));
    fs_.SetSize(file->second.handle, bytes.size());
    Verify(file->first);
  }

  void Rename() {
    auto file = AnyFile();
    const std::string name = "r" + std::to_string(created_++);
    fs_.Rename(Wide(PathOf(file->first)), Wide(PathOf(name)));
    auto moved = files_.extract(file);
    moved.key() = name;
    files_.insert(std::move(moved));
    Verify(name);
  }

  // A second handle on an open file sees what the first one wrote.
  void ReadThroughSecondHandle() {
    auto file = AnyFile();
    TEFSFileHandleRAII second(&fs_, fs_.Open(Wide(PathOf(file->first)), kAccess, 0, odOpenExisting, 0, 0));
    ASSERT_EQ(ReadThrough(fs_, second.Handle()), file->second.bytes) << PathOf(file->first);
  }

  void Remove() {
    auto file = AnyFile();
    fs_.Close(file->second.handle);
    ASSERT_TRUE(fs_.Remove(Wide(PathOf(file->first))));
    files_.erase(file);
  }

  TEFilesystem& fs_;
  std::string folder_;
  std::mt19937_64 random_;
  std::map<std::string, TOpenFile> files_;
  int created_ = 0;
};

// Lists every folder it can reach, checking what a listing must hold whatever else changes.
void ListEverything(TEFilesystem& fs, const WideString& folder) {
  std::vector<WideString> names;
  std::vector<WideString> folders;
  EFS_FIND_DATA data;
  uint64_t listing = 0;
  try {
    listing = fs.FindFirst(folder, data);
  } catch (const TEFilesystem::NoSuchFileErr&) {
    return;  // renamed or removed since its parent was listed
  }
  do {
    names.push_back(data.Name);
    if ((data.Attributes & eaDirectory) && data.Name != u"." && data.Name != u"..")
      folders.push_back(folder == u"/" ? folder + data.Name : folder + u"/" + data.Name);
  } while (fs.FindNext(listing, data));
  fs.FindClose(listing);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], u".");
  EXPECT_EQ(names[1], u"..");
  EXPECT_EQ(std::set<WideString>(names.begin(), names.end()).size(), names.size()) << "a name listed twice";
  for (const WideString& child : folders) ListEverything(fs, child);
}

TEST(SharedFileSystem, WritersAReaderAListerAndFlushesAtOnce) {
  TMemoryContainer container(kBlocks * 4096);
  TEFilesystem fs;
  TBlockManagerSettings settings = FastSettings();
  // Commits of several threads gather in one group.
  settings.Journal.HandOverInterval = std::chrono::milliseconds(2);
  fs.SetBlockManagerSettings(settings);
  fs.Init();
  fs.Format(&container, 4096, reinterpret_cast<const uint8_t*>(kEfsPassphrase.data()),
            static_cast<uint16_t>(kEfsPassphrase.size()));

  const std::string movie = Pattern(99, 512 * 1024);
  {
    TEFStream stream(u"/movie", TEFStream::fmCreate, &fs);
    stream.Write(movie.data(), static_cast<int32_t>(movie.size()));
  }

  std::atomic<int> writing = kWriters;
  std::vector<TWriter> writers;
  writers.reserve(kWriters);
  for (int i = 0; i < kWriters; ++i) writers.emplace_back(fs, i);
  std::vector<std::thread> threads;
  for (TWriter& writer : writers) {
    threads.emplace_back([&writer, &writing] {
      writer.Run();
      --writing;
    });
  }
  threads.emplace_back([&] {
    while (writing > 0) {
      ASSERT_EQ(ReadWithStream(fs, u"/movie", movie.size(), 64 * 1024), movie);
    }
  });
  threads.emplace_back([&] {
    while (writing > 0) ListEverything(fs, u"/");
  });
  threads.emplace_back([&] {
    while (writing > 0) {
      fs.Flush();
      uint64_t freeBytes = 0;
      uint64_t totalBytes = 0;
      fs.GetSpace(freeBytes, totalBytes);
      EXPECT_LT(freeBytes, totalBytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (std::thread& thread : threads) thread.join();

  fs.Unmount();
  const TConsistencyReport report = CheckConsistency(container, kEfsPassphrase);
  ASSERT_TRUE(report.Consistent()) << report.Describe();
  MountFrom(fs, container);
  for (const TWriter& writer : writers) {
    for (const auto& [path, bytes] : writer.Expected()) {
      TEFSFileHandleRAII file(&fs, fs.Open(Wide(path), kAccess, 0, odOpenExisting, 0, 0));
      EXPECT_EQ(ReadThrough(fs, file.Handle()), bytes) << path;
    }
  }
  fs.Unmount();
}

}  // namespace
}  // namespace EFS::Testing
