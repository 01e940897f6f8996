#include "fuzz_targets.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/efilesystem.h"
#include "engine/path.h"
#include "engine/superblock_format.h"
#include "fuzz_base.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS::Testing {

namespace {

// Of each file, its first and its last bytes are read: enough to walk its first and its last
// extents, whatever length a damaged size claims.
constexpr uint64_t kReadEnds = 16 * 1024;
// Files and folders changed after the walk, and the bytes of each write.
constexpr size_t kChangedEntries = 16;
constexpr size_t kWrittenBytes = 5000;

// Hands the input out, in order, to the sections of a target.
void StoreSections(TMemoryContainer& container, std::span<const uint8_t> input, std::span<const TSection> sections) {
  for (const TSection& section : sections) {
    if (input.empty()) return;
    const size_t bytes = std::min(section.Bytes, input.size());
    StorePlain(container, section.Block, input.first(bytes));
    input = input.subspan(bytes);
  }
}

// The first input byte picks one of the choices; the rest is the damage.
size_t PickIndex(size_t choices, std::span<const uint8_t>& input) {
  if (input.empty()) return 0;
  const size_t choice = input[0] % choices;
  input = input.subspan(1);
  return choice;
}

void DamageSuperblocks(TMemoryContainer& container, std::span<const uint8_t> input) {
  const size_t bytes = std::min<size_t>(input.size(), 2 * kFuzzBlockSize);
  container.OverwriteRaw(0, std::vector<uint8_t>(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(bytes)));
}

void DamageBitmaps(TMemoryContainer& container, std::span<const uint8_t> input) {
  StoreSections(container, input, BitmapSections());
}

// The container is left mounted, so that the mount replays what the journal holds.
void DamageJournal(TMemoryContainer& container, std::span<const uint8_t> input) {
  const std::vector<uint8_t> mounted{1};
  container.OverwriteRaw(SuperblockFormat::kMountedOffset, mounted);
  container.OverwriteRaw(kFuzzBlockSize + SuperblockFormat::kMountedOffset, mounted);
  StoreSections(container, input, JournalSections());
}

void DamageInode(TMemoryContainer& container, std::span<const uint8_t> input) {
  const size_t inode = PickIndex(FuzzBase().Inodes.size(), input);
  StoreSections(container, input, InodeSections(inode));
}

void DamageExtents(TMemoryContainer& container, std::span<const uint8_t> input) {
  StoreSections(container, input, ExtentSections());
}

void DamageDirectory(TMemoryContainer& container, std::span<const uint8_t> input) {
  const size_t folder = PickIndex(FuzzBase().Folders.size(), input);
  StoreSections(container, input, DirectorySections(folder));
}

constexpr std::array kTargets{
    TFuzzTarget{"superblock", DamageSuperblocks}, TFuzzTarget{"bitmaps", DamageBitmaps},
    TFuzzTarget{"journal", DamageJournal},        TFuzzTarget{"inode", DamageInode},
    TFuzzTarget{"extents", DamageExtents},        TFuzzTarget{"directory", DamageDirectory},
};

void ReadFile(TEFilesystem& fs, const WideString& path) {
  const uint64_t handle = fs.Open(path, 0x2A0, 0, odOpenExisting, 0, 0);
  try {
    std::string bytes(kReadEnds, '\0');
    uint64_t read = 0;
    fs.Read(handle, bytes.data(), bytes.size(), read);
    fs.Seek(handle, -static_cast<int64_t>(kReadEnds), skEnd);
    while (fs.Read(handle, bytes.data(), bytes.size(), read)) {
    }
    uint64_t size = 0;
    fs.GetSize(handle, size);
    efs_time_t creation = 0, access = 0, modification = 0;
    fs.GetTimesByHandle(handle, &creation, &access, &modification);
  } catch (...) {
    fs.Close(handle);
    throw;
  }
  fs.Close(handle);
}

// What a walk found, for the changes that follow it.
struct TFound {
  std::vector<WideString> Files;
  std::vector<WideString> Folders;  // parents before their children
};

void Explore(TEFilesystem& fs, const WideString& folder, TFound& found) {
  EFS_FIND_DATA data;
  const uint64_t listing = fs.FindFirst(folder, data);
  try {
    do {
      if (data.Name == u"." || data.Name == u"..") continue;
      const WideString path = JoinPath(folder, data.Name);
      uint64_t size = 0;
      fs.GetSizeByPath(path, size);
      fs.GetAttributes(path);
      if (data.Attributes & eaDirectory) {
        if (found.Folders.size() < kChangedEntries) found.Folders.push_back(path);
        Explore(fs, path, found);
      } else {
        if (found.Files.size() < kChangedEntries) found.Files.push_back(path);
        ReadFile(fs, path);
      }
    } while (fs.FindNext(listing, data));
  } catch (...) {
    fs.FindClose(listing);
    throw;
  }
  fs.FindClose(listing);
}

// Whether the call ran without an engine error.
template <typename F>
bool Attempt(F&& call) {
  try {
    call();
    return true;
  } catch (const EFException&) {
    return false;
  }
}

void Rewrite(TEFilesystem& fs, const WideString& path) {
  const uint64_t handle = fs.Open(path, 0x2A0, 0, odOpenExisting, 0, 0);
  Attempt([&] {
    const std::string bytes(kWrittenBytes, 'w');
    uint64_t written = 0;
    fs.Write(handle, bytes.data(), bytes.size(), written);
    uint64_t size = 0;
    fs.GetSize(handle, size);
    fs.SetSize(handle, size / 2);
    fs.Seek(handle, 0, skEnd);
    fs.Write(handle, bytes.data(), bytes.size(), written);
  });
  fs.Close(handle);
}

// Changes the file system as a user might after looking at it: every file written over, cut
// and grown, a new file made and moved, then everything removed. Each change the engine
// refuses is left, and the next one tried all the same.
void ChangeEverything(TEFilesystem& fs, const TFound& found) {
  for (const WideString& file : found.Files) Attempt([&] { Rewrite(fs, file); });
  Attempt([&] {
    fs.MakeDir(u"/fuzz-folder");
    const uint64_t handle = fs.Open(u"/fuzz-file", 0x2A0, 0, odCreateNew, 0, 0);
    const std::string bytes(3 * kWrittenBytes, 'n');
    uint64_t written = 0;
    Attempt([&] { fs.Write(handle, bytes.data(), bytes.size(), written); });
    fs.Close(handle);
    fs.Rename(u"/fuzz-file", found.Folders.empty() ? u"/fuzz-folder/moved" : JoinPath(found.Folders.back(), u"moved"));
  });
  for (const WideString& file : found.Files) Attempt([&] { fs.Remove(file); });
  for (auto folder = found.Folders.rbegin(); folder != found.Folders.rend(); ++folder)
    Attempt([&] { fs.Remove(*folder); });
}

// No pause after the threads start, and the journal's own hand-over interval: commits gather
// into groups as they do in use (handed over when full, when freed blocks are reused, and at
// unmount), instead of one group per commit, which made every input wait on hundreds of
// journal writes. Each block moves on the thread that asks for it: passing every block between
// threads cost most of an input's time.
TBlockManagerSettings FuzzSettings() {
  TBlockManagerSettings settings = FastSettings();
  settings.Journal.HandOverInterval = TBlockManagerSettings().Journal.HandOverInterval;
  settings.SynchronousIO = true;
  return settings;
}

bool Mount(TEFilesystem& fs, TMemoryContainer& container) {
  fs.SetBlockManagerSettings(FuzzSettings());
  fs.Init();
  try {
    fs.Mount(&container, reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()),
             static_cast<uint16_t>(kFuzzPassphrase.size()));
  } catch (const TEFilesystem::RecoverErr&) {
    // A notice: the file system is mounted.
  } catch (const EFException&) {
    return false;
  }
  return true;
}

}  // namespace

std::span<const TFuzzTarget> FuzzTargets() { return kTargets; }

const TFuzzTarget* FindFuzzTarget(std::string_view name) {
  const auto found =
      std::find_if(kTargets.begin(), kTargets.end(), [name](const TFuzzTarget& t) { return t.Name == name; });
  return found == kTargets.end() ? nullptr : &*found;
}

bool RunFuzzInput(const TFuzzTarget& target, std::span<const uint8_t> input) {
  TMemoryContainer container(TMemoryContainer::TUnchangedBase{FuzzBase().Image});
  target.Damage(container, input);
  bool readThrough = false;
  {
    TEFilesystem fs;
    if (!Mount(fs, container)) return false;
    TFound found;
    readThrough = Attempt([&] { Explore(fs, u"/", found); });
    ChangeEverything(fs, found);
    readThrough = Attempt([&] { fs.Unmount(); }) && readThrough;
  }
  // What the engine left in the damaged container mounts, or is refused, in the same way.
  TEFilesystem fs;
  if (Mount(fs, container)) {
    TFound found;
    Attempt([&] { Explore(fs, u"/", found); });
    Attempt([&] { fs.Unmount(); });
  }
  return readThrough;
}

}  // namespace EFS::Testing
