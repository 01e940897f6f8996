/*
 * Moves integers and strings in and out of a record one byte at a time, lowest byte first, so
 * neither the machine's byte order nor alignment matters. The integer functions take the offset as
 * given, while the string functions are bound by the end of the field.
 */
#include "platform/u3/dapi_records.h"

namespace U3 {

// 0x12345678 is stored as 78 56 34 12.
void PutU32(unsigned char* record, unsigned offset, std::uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutU64(unsigned char* record, unsigned offset, std::uint64_t value) {
  for (unsigned i = 0; i < 8; ++i) record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* record, unsigned offset) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < 4; ++i) value |= std::uint32_t{record[offset + i]} << (8 * i);
  return value;
}

std::uint64_t GetU64(const unsigned char* record, unsigned offset) {
  std::uint64_t value = 0;
  // Widened before the shift, which goes up to 56 bits and would overflow an int.
  for (unsigned i = 0; i < 8; ++i) value |= std::uint64_t{record[offset + i]} << (8 * i);
  return value;
}

bool PutWideString(unsigned char* record, unsigned offset, unsigned end, std::u16string_view text) {
  if (text.size() > WideFieldCapacity(offset, end)) return false;
  unsigned at = offset;
  for (char16_t unit : text) {
    record[at++] = static_cast<unsigned char>(unit & 0xff);
    record[at++] = static_cast<unsigned char>(unit >> 8);
  }
  record[at++] = 0;
  record[at] = 0;
  return true;
}

std::u16string GetWideString(const unsigned char* record, unsigned offset, unsigned end) {
  std::u16string text;
  // Needs two bytes before the end, so the odd last byte of a span is not read.
  for (unsigned at = offset; at + 1 < end; at += 2) {
    const auto unit = static_cast<char16_t>(record[at] | (record[at + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace U3
