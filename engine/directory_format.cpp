/*
 * Converts directory records and the record count between memory and their little-endian bytes,
 * field by field at fixed offsets, so the layout does not depend on how the compiler arranges
 * DirRecord.
 */
#include "engine/directory_format.h"

#include <algorithm>
#include <cassert>

#include "engine/little_endian.h"

namespace EFS::DirectoryFormat {

bool IsStorableName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxNameUnits && name.find(u'\0') == std::u16string_view::npos;
}

void EncodeRecord(const DirRecord& record, std::span<uint8_t, kRecordSize> out) {
  assert(IsStorableName(record.name));
  // Clears what an earlier, longer name left behind: for "ab", bytes 2 to 5 hold the name and 6 to
  // 511 stay zero.
  std::fill(out.begin(), out.end(), 0);
  uint8_t* p = out.data();
  p[kInUseOffset] = record.inUse ? kRecordInUse : kRecordFree;
  p[kNameLengthOffset] = static_cast<uint8_t>(record.name.size());
  for (size_t i = 0; i < record.name.size(); ++i) StoreLittleEndian<uint16_t>(p + kNameOffset + 2 * i, record.name[i]);
  StoreLittleEndian<uint64_t>(p + kInodeOffset, record.inode);
}

DirRecord DecodeRecord(std::span<const uint8_t, kRecordSize> in) {
  const uint8_t* p = in.data();
  DirRecord record;
  // Any byte other than 1 reads as free.
  record.inUse = p[kInUseOffset] == kRecordInUse;
  // One byte, so at most 255: the name then ends at 2 + 2 * 255 = 512, where the inode number
  // begins.
  const size_t length = p[kNameLengthOffset];
  record.name.resize(length);
  for (size_t i = 0; i < length; ++i) record.name[i] = LoadLittleEndian<uint16_t>(p + kNameOffset + 2 * i);
  record.inode = LoadLittleEndian<uint64_t>(p + kInodeOffset);
  return record;
}

void EncodeCount(uint32_t count, std::span<uint8_t, kCountSize> out) { StoreLittleEndian<uint32_t>(out.data(), count); }

uint32_t DecodeCount(std::span<const uint8_t, kCountSize> in) { return LoadLittleEndian<uint32_t>(in.data()); }

}  // namespace EFS::DirectoryFormat
