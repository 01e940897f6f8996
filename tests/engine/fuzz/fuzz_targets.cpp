#include "fuzz_targets.h"

#include <algorithm>
#include <array>
#include <string>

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
    TFuzzTarget{"journal", DamageJournal},         TFuzzTarget{"inode", DamageInode},
    TFuzzTarget{"extents", DamageExtents},         TFuzzTarget{"directory", DamageDirectory},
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

void Explore(TEFilesystem& fs, const WideString& folder) {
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
        Explore(fs, path);
      } else {
        ReadFile(fs, path);
      }
    } while (fs.FindNext(listing, data));
  } catch (...) {
    fs.FindClose(listing);
    throw;
  }
  fs.FindClose(listing);
}

}  // namespace

std::span<const TFuzzTarget> FuzzTargets() { return kTargets; }

const TFuzzTarget* FindFuzzTarget(std::string_view name) {
  const auto found = std::find_if(kTargets.begin(), kTargets.end(), [name](const TFuzzTarget& t) { return t.Name == name; });
  return found == kTargets.end() ? nullptr : &*found;
}

bool RunFuzzInput(const TFuzzTarget& target, std::span<const uint8_t> input) {
  TMemoryContainer container(FuzzBase().Image);
  target.Damage(container, input);
  TEFilesystem fs;
  fs.SetBlockManagerSettings(FastSettings());
  fs.Init();
  try {
    try {
      fs.Mount(&container, reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()),
               static_cast<uint16_t>(kFuzzPassphrase.size()));
    } catch (const TEFilesystem::RecoverErr&) {
      // A notice: the file system is mounted.
    }
    Explore(fs, u"/");
    fs.Unmount();
    return true;
  } catch (const EFException&) {
    return false;
  }
}

}  // namespace EFS::Testing
