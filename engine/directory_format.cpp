#include "engine/directory_format.h"

#include <algorithm>
#include <cassert>

namespace EFS::DirectoryFormat {

namespace {

template <typename T>
void Put(uint8_t* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T>
T Get(const uint8_t* in) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(in[i]) << (8 * i));
  return value;
}

}  // namespace

bool IsStorableName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxNameUnits && name.find(u'\0') == std::u16string_view::npos;
}

void EncodeRecord(const DirRecord& record, std::span<uint8_t, kRecordSize> out) {
  assert(IsStorableName(record.name));
  std::fill(out.begin(), out.end(), 0);
  uint8_t* p = out.data();
  p[kInUseOffset] = record.inUse ? kRecordInUse : kRecordFree;
  p[kNameLengthOffset] = static_cast<uint8_t>(record.name.size());
  for (size_t i = 0; i < record.name.size(); ++i) Put<uint16_t>(p + kNameOffset + 2 * i, record.name[i]);
  Put<uint64_t>(p + kInodeOffset, record.inode);
}

DirRecord DecodeRecord(std::span<const uint8_t, kRecordSize> in) {
  const uint8_t* p = in.data();
  DirRecord record;
  record.inUse = p[kInUseOffset] == kRecordInUse;
  const size_t length = p[kNameLengthOffset];
  record.name.resize(length);
  for (size_t i = 0; i < length; ++i) record.name[i] = Get<uint16_t>(p + kNameOffset + 2 * i);
  record.inode = Get<uint64_t>(p + kInodeOffset);
  return record;
}

void EncodeCount(uint32_t count, std::span<uint8_t, kCountSize> out) { Put<uint32_t>(out.data(), count); }

uint32_t DecodeCount(std::span<const uint8_t, kCountSize> in) { return Get<uint32_t>(in.data()); }

}  // namespace EFS::DirectoryFormat
