/*
 * Encodes and decodes XDR data on a stream. Everything rests on the 32-bit integer: strings put
 * one in front of their padded bytes, and lists put one in front of their name and value strings.
 * No types are stored, so reads must follow the order of the writes. PackStrings and UnpackStrings
 * run the same code over a memory stream.
 */
#include "keystore/xdr.h"

#include <array>

#include "keystore/memory_stream.h"
#include "keystore/stream_errors.h"

namespace Xdr {

namespace {

constexpr std::array<uint8_t, kUnitSize> kPadding{};

// Rounds up to whole units: 5 gives (5 + 3) / 4 * 4 = 8, while 0 and 8 stay as they are. The sum
// is 64-bit because a length near 2^32 would otherwise wrap to a small one.
uint64_t PaddedLength(uint32_t length) { return (uint64_t{length} + kUnitSize - 1) / kUnitSize * kUnitSize; }

}  // namespace

void TXDRWriter::WriteInt(uint32_t value) {
  const uint8_t bytes[kUnitSize] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  Stream.Write(bytes, sizeof bytes);
}

void TXDRWriter::WriteString(std::span<const uint8_t> bytes) {
  WriteInt(static_cast<uint32_t>(bytes.size()));
  Stream.Write(bytes.data(), bytes.size());
  Stream.Write(kPadding.data(), PaddedLength(static_cast<uint32_t>(bytes.size())) - bytes.size());
}

void TXDRWriter::WriteStrings(const TStringList& list) {
  WriteInt(static_cast<uint32_t>(list.Count()));
  for (const auto& line : list) {
    WriteString(AsBytes(line.Name));
    WriteString(line.Value);
  }
}

uint32_t TXDRReader::ReadInt() {
  uint8_t bytes[kUnitSize];
  if (Stream.Read(bytes, sizeof bytes) != sizeof bytes) throw EReadError();
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

SecureBytes TXDRReader::ReadString() {
  const uint32_t length = ReadInt();
  const uint64_t padded = PaddedLength(length);
  // Compares the padded length, so a string that lacks only its padding fails as well.
  if (padded > Stream.Remaining()) throw EReadError();
  SecureBytes bytes(padded);
  if (Stream.Read(bytes.data(), bytes.size()) != bytes.size()) throw EReadError();
  // The padding had to be read to bring the stream to the next item; its values are not checked.
  bytes.resize(length);
  return bytes;
}

bool TXDRReader::ReadStrings(TStringList& list) {
  try {
    const uint32_t count = ReadInt();
    // The count only bounds the loop and reserves nothing, so one that is too large just runs into
    // the end of the stream.
    for (uint32_t i = 0; i < count; ++i) {
      const SecureBytes name = ReadString();
      SecureBytes value = ReadString();
      list.Add(std::string(name.begin(), name.end()), std::move(value));
    }
  } catch (const EReadError&) {
    // A cut list keeps the pairs that were complete before the cut.
    return false;
  }
  return true;
}

SecureBytes PackStrings(const TStringList& list) {
  TMemoryStream stream;
  TXDRWriter(stream).WriteStrings(list);
  return stream.Bytes();
}

void UnpackStrings(std::span<const uint8_t> bytes, TStringList& list) {
  TMemoryStream stream(SecureBytes(bytes.begin(), bytes.end()));
  TXDRReader(stream).ReadStrings(list);
}

}  // namespace Xdr
