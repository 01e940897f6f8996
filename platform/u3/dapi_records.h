#pragma once
// Reading and writing the fields of the device API's records (u3/dapi.h): little-endian
// integers and NUL-terminated UTF-16LE strings inside a fixed span of bytes.
#include <cstdint>
#include <string>

namespace U3 {

void PutU32(unsigned char* record, unsigned offset, std::uint32_t value);
void PutU64(unsigned char* record, unsigned offset, std::uint64_t value);
std::uint32_t GetU32(const unsigned char* record, unsigned offset);
std::uint64_t GetU64(const unsigned char* record, unsigned offset);

// Writes the text and its NUL into the span [offset, end); false, and nothing written, when
// it does not fit.
bool PutWideString(unsigned char* record, unsigned offset, unsigned end, std::u16string_view text);
// The text up to its NUL, or up to the end of the span when the record holds none.
std::u16string GetWideString(const unsigned char* record, unsigned offset, unsigned end);

// The number of UTF-16 units a field of the span holds before its NUL.
constexpr unsigned WideFieldCapacity(unsigned offset, unsigned end) { return (end - offset) / 2 - 1; }

}  // namespace U3
