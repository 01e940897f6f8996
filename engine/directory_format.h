#pragma once
// On-disk layout of a directory file, the data of a folder's inode: a 32-bit count of the
// records in use ("." and ".." included), then fixed-size records one after another. Every
// container depends on these numbers; the integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/wide_string.h"

namespace EFS::DirectoryFormat {

inline constexpr size_t kCountSize = 4;

// DirRecord: in-use byte, name length in UTF-16 units, the name zero-padded, the inode number.
inline constexpr size_t kRecordSize = 520;
inline constexpr size_t kInUseOffset = 0;       // 1: 1 in use, 0 free
inline constexpr size_t kNameLengthOffset = 1;  // 1
inline constexpr size_t kNameOffset = 2;        // 510: UTF-16LE
inline constexpr size_t kInodeOffset = 512;     // 8
inline constexpr size_t kMaxNameUnits = 255;

inline constexpr uint8_t kRecordInUse = 1;
inline constexpr uint8_t kRecordFree = 0;

// Byte offset of record k in the directory file.
constexpr uint64_t RecordOffset(uint64_t index) { return kCountSize + kRecordSize * index; }
// Records 0 and 1 of every folder: "." and "..".
inline constexpr uint64_t kEmptyFolderSize = RecordOffset(2);

struct DirRecord {
  bool inUse = false;
  WideString name;
  uint64_t inode = 0;

  bool operator==(const DirRecord&) const = default;
};

// A name a record can hold whole: 1 to 255 units, none of them zero (the stored length ends
// at the first zero unit).
bool IsStorableName(std::u16string_view name);

// The whole record, name zero-padded; the name must be storable.
void EncodeRecord(const DirRecord& record, std::span<uint8_t, kRecordSize> out);
// The name is the first name-length units of the name field.
DirRecord DecodeRecord(std::span<const uint8_t, kRecordSize> in);

void EncodeCount(uint32_t count, std::span<uint8_t, kCountSize> out);
uint32_t DecodeCount(std::span<const uint8_t, kCountSize> in);

}  // namespace EFS::DirectoryFormat
