#include "ui/file_version.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/running_program.h"
#include "ui/last_os_error.h"

namespace {

// The record: a marker, the four numbers as little-endian 16-bit words, and the marker's bitwise
// complement, which tells the record from any other copy of the marker in the file.
constexpr size_t kMarkerSize = 16;
constexpr size_t kRecordSize = kMarkerSize + 8 + kMarkerSize;
using VersionRecord = std::array<uint8_t, kRecordSize>;

constexpr VersionRecord MakeRecord(std::array<uint16_t, 4> numbers) {
  constexpr char kMarker[kMarkerSize + 1] = "Kelvane*Version:";
  VersionRecord record{};
  for (size_t i = 0; i < kMarkerSize; ++i) {
    record[i] = static_cast<uint8_t>(kMarker[i]);
    record[kMarkerSize + 8 + i] = static_cast<uint8_t>(~record[i]);
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    record[kMarkerSize + 2 * i] = static_cast<uint8_t>(numbers[i] & 0xFF);
    record[kMarkerSize + 2 * i + 1] = static_cast<uint8_t>(numbers[i] >> 8);
  }
  return record;
}

[[gnu::used]] constexpr VersionRecord kProgramVersion =
    MakeRecord({KELVANE_VERSION_MAJOR, KELVANE_VERSION_MINOR, KELVANE_VERSION_PATCH, KELVANE_VERSION_TWEAK});

bool IsRecord(const uint8_t* at) {
  for (size_t i = 0; i < kMarkerSize; ++i) {
    if (at[i] != kProgramVersion[i] || at[kMarkerSize + 8 + i] != static_cast<uint8_t>(~kProgramVersion[i])) {
      return false;
    }
  }
  return true;
}

uint16_t WordAt(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Reads the file in chunks that overlap by one record less a byte, so no record is cut apart.
std::optional<std::array<uint16_t, 4>> FindRecord(std::ifstream& file) {
  constexpr size_t kChunk = 1 << 20;
  const std::boyer_moore_horspool_searcher marker(kProgramVersion.begin(), kProgramVersion.begin() + kMarkerSize);
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> chunk(kChunk);
  while (file) {
    file.read(reinterpret_cast<char*>(chunk.data()), kChunk);
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + file.gcount());
    for (auto it = std::search(buffer.begin(), buffer.end(), marker); it != buffer.end();
         it = std::search(it + 1, buffer.end(), marker)) {
      if (static_cast<size_t>(buffer.end() - it) < kRecordSize) {
        break;
      }
      if (IsRecord(&*it)) {
        const uint8_t* numbers = &*it + kMarkerSize;
        return std::array<uint16_t, 4>{WordAt(numbers), WordAt(numbers + 2), WordAt(numbers + 4), WordAt(numbers + 6)};
      }
    }
    if (buffer.size() >= kRecordSize) {
      buffer.erase(buffer.begin(), buffer.end() - (kRecordSize - 1));
    }
  }
  return std::nullopt;
}

// glibc names the running program by the path it was started with, which may be relative to a
// folder it has left since; the kernel's link always leads to the file.
bool IsRunningProgram(const Dl_info& object) {
  Dl_info program;
  return dladdr(Platform::RunningProgramAddress(), &program) != 0 && program.dli_fbase == object.dli_fbase;
}

}  // namespace

void TFileVersion::LoadFromFile(const std::string& fileName) {
  const std::string failure = "TFileVersion.LoadFromFile: Could not read version info for file: " + fileName;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    throw ELastOSError(failure);
  }
  const std::optional<std::array<uint16_t, 4>> numbers = FindRecord(file);
  if (!numbers) {
    throw ELastOSError(ENODATA, failure, {});
  }
  Major = (*numbers)[0];
  Minor = (*numbers)[1];
  Release = (*numbers)[2];
  Build = (*numbers)[3];
}

void TFileVersion::LoadFromModule(const void* addressInModule) {
  std::string fileName;
  Dl_info object{};
  if (!addressInModule || (dladdr(addressInModule, &object) != 0 && IsRunningProgram(object))) {
    fileName = "/proc/self/exe";
  } else if (object.dli_fname) {
    fileName = object.dli_fname;
  }
  if (fileName.empty()) {
    throw std::runtime_error("TFileVersion could not load file version info from supplied module handle.");
  }
  LoadFromFile(fileName);
}
