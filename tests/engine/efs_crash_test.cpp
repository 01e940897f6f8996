// Power cuts at every write: a scripted workload runs once over a container that records its
// writes; then the image as a cut after each write would have left it is mounted, walked and
// checked. Every cut must leave a file system that mounts (with the recovery notice when the
// journal was replayed), whose every listed entry opens and reads, and that is whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "consistency_check.h"
#include "crash_cuts.h"
#include "efs_fixture.h"
#include "engine/efs_handle_raii.h"
#include "recording_container.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t kBlocks = 1600;  // the layout takes 1030: the workload fills the rest

uint64_t Open(TEFilesystem& fs, const WideString& path, uint32_t disposition) {
  return fs.Open(path, 0x2A0, 0, disposition, 0, 0);
}

void Append(TEFilesystem& fs, const WideString& path, size_t bytes, char fill) {
  TEFSFileHandleRAII handle(&fs, Open(fs, path, fs.Exists(path) ? odOpenExisting : odCreateNew));
  fs.Seek(handle.Handle(), 0, skEnd);
  const std::string data(bytes, fill);
  uint64_t written = 0;
  fs.Write(handle.Handle(), data.data(), data.size(), written);
}

// Two files written in turns take a new extent at every write: 205 extents need extent blocks.
void Fragment(TEFilesystem& fs) {
  fs.MakeDir(u"/c");
  for (int i = 0; i < 205; ++i) {
    Append(fs, u"/c/fragmented", 4096, 'f');
    Append(fs, u"/c/spacer", 4096, 's');
  }
}

// Folders, files, renames and moves, a file of many extents cut back below its extent blocks
// and removed, a container run full, and removals. Every commit is a journal group of its own.
void Workload(TEFilesystem& fs) {
  fs.MakeDir(u"/a");
  fs.MakeDir(u"/a/b");
  Append(fs, u"/a/one", 10000, '1');
  Append(fs, u"/a/b/two", 3000, '2');
  fs.Rename(u"/a/one", u"/c/one");
  fs.Rename(u"/a/b", u"/c/b");
  Append(fs, u"/c/fragmented", 4096, 'g');
  const uint64_t handle = Open(fs, u"/c/fragmented", odOpenExisting);
  fs.SetSize(handle, 4096 * 150);
  fs.Close(handle);
  fs.Remove(u"/c/spacer");
  try {
    for (;;) Append(fs, u"/full", 256 * 1024, 'x');
  } catch (const TBlockManager::OutOfBlocksErr&) {
  }
  fs.Remove(u"/full");
  fs.Remove(u"/c/fragmented");
  fs.Remove(u"/c/one");
  fs.Remove(u"/a");
  Append(fs, u"/c/b/two", 5000, '3');
}

// Lists every folder and reads every file; returns how many entries it met.
size_t Walk(TEFilesystem& fs, const WideString& folder) {
  size_t entries = 0;
  EFS_FIND_DATA data;
  const uint64_t listing = fs.FindFirst(folder, data);
  do {
    if (data.Name == u"." || data.Name == u"..") continue;
    ++entries;
    const WideString path = (folder == u"/" ? folder : folder + u"/") + data.Name;
    if (data.Attributes & eaDirectory) {
      entries += Walk(fs, path);
      continue;
    }
    const uint64_t handle = Open(fs, path, odOpenExisting);
    std::string bytes(data.Size, '\0');
    uint64_t read = 0;
    if (data.Size > 0) fs.Read(handle, bytes.data(), bytes.size(), read);
    EXPECT_EQ(read, data.Size) << Platform::ToUtf8(path);
    fs.Close(handle);
  } while (fs.FindNext(listing, data));
  fs.FindClose(listing);
  return entries;
}

bool MountedFlag(const std::vector<uint8_t>& image) { return image[SuperblockFormat::kMountedOffset] == 1; }

TEST(EfsCrash, EveryCutLeavesAWholeFileSystem) {
  std::vector<uint8_t> formatted;
  {
    TMemoryContainer container(kBlocks * 4096);
    TEFilesystem fs;
    FormatInto(fs, container);
    Fragment(fs);
    fs.Unmount();
    formatted = container.Image();
  }
  ASSERT_GT(CheckConsistency(formatted, kEfsPassphrase).MostExtents, 200u)
      << "the workload starts at the extent blocks";
  TRecordingContainer recording(formatted);
  {
    TEFilesystem fs;
    recording.StartRecording();
    MountFrom(fs, recording);
    Workload(fs);
    fs.Unmount();
  }
  const size_t writes = recording.WriteCount();
  ASSERT_GT(writes, 100u);

  // The image after each cut, built up one write at a time.
  std::vector<uint8_t> image = recording.ImageAfter(0);
  const std::vector<TRecordingContainer::TWrite> log = recording.Writes();
  size_t replays = 0;
  for (size_t cut = 0; cut <= writes; ++cut) {
    SCOPED_TRACE("cut after write " + std::to_string(cut) + " of " + std::to_string(writes));
    if (cut > 0) std::copy(log[cut - 1].Bytes.begin(), log[cut - 1].Bytes.end(), image.begin() + log[cut - 1].Offset);
    TMemoryContainer container(image);
    TEFilesystem fs;
    try {
      MountFrom(fs, container);
      EXPECT_FALSE(MountedFlag(image)) << "a container left mounted mounts without a replay";
    } catch (const TEFilesystem::RecoverErr& notice) {
      ASSERT_EQ(notice.Message, FilesystemErrors::kRecovered);
      EXPECT_TRUE(MountedFlag(image));
      ++replays;
    }
    ASSERT_TRUE(fs.IsMounted());
    Walk(fs, u"/");
    fs.Unmount();
    const TConsistencyReport report = CheckConsistency(container, kEfsPassphrase);
    ASSERT_TRUE(report.Consistent()) << report.Describe();
  }
  EXPECT_GT(replays, 0u);
}

std::string ReadWhole(TEFilesystem& fs, const WideString& path) {
  TEFSFileHandleRAII handle(&fs, Open(fs, path, odOpenExisting));
  uint64_t size = 0;
  fs.GetSize(handle.Handle(), size);
  std::string bytes(size, '\0');
  uint64_t read = 0;
  if (size > 0) fs.Read(handle.Handle(), bytes.data(), bytes.size(), read);
  bytes.resize(read);
  return bytes;
}

// The replacement of a file by a staged new version: whatever write a cut falls on, the name
// holds the whole old or the whole new version afterwards, never nothing.
TEST(EfsCrash, AReplacingRenameLeavesTheOldOrTheNewVersionUnderTheName) {
  const std::string oldVersion(5 * 4096 + 17, 'o');
  const std::string newVersion(2 * 4096 + 3, 'n');
  std::vector<uint8_t> prepared;
  {
    TMemoryContainer container(kBlocks * 4096);
    TEFilesystem fs;
    FormatInto(fs, container);
    fs.MakeDir(u"/docs");
    Append(fs, u"/docs/report", oldVersion.size(), 'o');
    Append(fs, u"/docs/staged", newVersion.size(), 'n');
    fs.Unmount();
    prepared = container.Image();
  }
  TRecordingContainer recording(prepared);
  {
    TEFilesystem fs;
    recording.StartRecording();
    MountFrom(fs, recording);
    fs.RenameReplacing(u"/docs/staged", u"/docs/report");
    fs.Unmount();
  }
  bool sawOld = false;
  bool sawNew = false;
  for (const TCut& cut : EveryCut(recording)) {
    SCOPED_TRACE("cut after write " + std::to_string(cut.Writes) + " and " + std::to_string(cut.TornBytes) + " bytes");
    TMemoryContainer container(recording.ImageAfter(cut.Writes, cut.TornBytes));
    TEFilesystem fs;
    try {
      MountFrom(fs, container);
    } catch (const TEFilesystem::RecoverErr& notice) {
      ASSERT_EQ(notice.Message, FilesystemErrors::kRecovered);
    }
    ASSERT_TRUE(fs.Exists(u"/docs/report"));
    const std::string content = ReadWhole(fs, u"/docs/report");
    if (content == oldVersion) {
      sawOld = true;
      EXPECT_TRUE(fs.Exists(u"/docs/staged")) << "the new version is still staged";
    } else {
      ASSERT_EQ(content, newVersion) << "the name holds neither version whole";
      sawNew = true;
      EXPECT_FALSE(fs.Exists(u"/docs/staged"));
    }
    fs.Unmount();
    const TConsistencyReport report = CheckConsistency(container, kEfsPassphrase);
    ASSERT_TRUE(report.Consistent()) << report.Describe();
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

std::string SmallFileContent(int i) { return std::string(4096, static_cast<char>('a' + i % 26)) + std::to_string(i); }

// Files made by commits that share their groups: the blocks a group takes into use (the new
// inode records, the folder's new blocks) reach their home places with the file data, before the
// group that names them is written. Wherever the cut falls, also between those two, a file is
// not there, empty or whole.
TEST(EfsCrash, NewFilesAreAbsentEmptyOrWholeAtEveryCutWhenTheirRecordsGoHomeBeforeTheirGroup) {
  constexpr int kFiles = 40;
  TBlockManagerSettings settings = FastSettings();
  settings.Journal.HandOverInterval = std::chrono::hours(1);
  settings.Journal.GroupBlockLimit = 24;
  std::vector<uint8_t> prepared;
  {
    TMemoryContainer container(kBlocks * 4096);
    TEFilesystem fs;
    FormatInto(fs, container);
    fs.MakeDir(u"/new");
    fs.Unmount();
    prepared = container.Image();
  }
  TRecordingContainer recording(prepared);
  {
    TEFilesystem fs;
    recording.StartRecording();
    MountFrom(fs, recording, kEfsPassphrase, settings);
    for (int i = 0; i < kFiles; ++i)
      WriteWholeFile(fs, u"/new/f" + Platform::FromUtf8(std::to_string(i)), SmallFileContent(i));
    fs.Unmount();
  }
  const TConsistencyReport finalReport = CheckConsistency(recording.ImageAfter(recording.WriteCount()), kEfsPassphrase);
  ASSERT_TRUE(finalReport.Consistent()) << finalReport.Describe();
  auto recordChanged = [&](const std::vector<uint8_t>& image, int i) {
    const uint64_t offset = finalReport.InodeOf.at("/new/f" + std::to_string(i)) * 4096;
    return !std::equal(image.begin() + offset, image.begin() + offset + 4096, prepared.begin() + offset);
  };

  size_t recordsHomeBeforeTheirGroup = 0;
  for (const TCut& cut : EveryCut(recording)) {
    SCOPED_TRACE("cut after write " + std::to_string(cut.Writes) + " and " + std::to_string(cut.TornBytes) + " bytes");
    const std::vector<uint8_t> image = recording.ImageAfter(cut.Writes, cut.TornBytes);
    TMemoryContainer container(image);
    TEFilesystem fs;
    try {
      MountFrom(fs, container);
    } catch (const TEFilesystem::RecoverErr& notice) {
      ASSERT_EQ(notice.Message, FilesystemErrors::kRecovered);
    }
    for (int i = 0; i < kFiles; ++i) {
      const WideString path = u"/new/f" + Platform::FromUtf8(std::to_string(i));
      if (fs.Exists(path)) {
        // Made by one commit, written by the next.
        const std::string content = ReadWholeFile(fs, path);
        ASSERT_TRUE(content.empty() || content == SmallFileContent(i)) << Platform::ToUtf8(path);
      } else if (recordChanged(image, i)) {
        ++recordsHomeBeforeTheirGroup;
      }
    }
    fs.Unmount();
    const TConsistencyReport report = CheckConsistency(container, kEfsPassphrase);
    ASSERT_TRUE(report.Consistent()) << report.Describe();
  }
  EXPECT_GT(recordsHomeBeforeTheirGroup, 0u) << "no cut fell between a record's early write and its group";
}

}  // namespace
}  // namespace EFS::Testing
