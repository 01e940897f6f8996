/*
 * Turns the audit log's header and records into fixed byte arrays and back, field by field at the
 * offsets of AuditLogFormat. Put and Get move integers, PutText and GetText build on them for
 * texts, and the encoders and decoders pair fields with offsets. Decoding checks nothing, so a
 * caller has to ask HasValidSignatures about a decoded record; encoding copies the signatures as
 * they stand in the struct.
 */
#include "fileman/audit_log_codec.h"

using namespace AuditLogFormat;

namespace {

// Shifting puts the low byte first on any host and needs no alignment: 0x0034B1EB becomes EB B1 34
// 00. T is deduced from the field, so changing a field's type changes how many bytes it takes in
// the file.
template <typename T>
void Put(uint8_t* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T Get(const uint8_t* in) {
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<T>(value);
}

// Copies all N units and adds no terminator: the 260 units of a path fill 520 bytes.
template <size_t N>
void PutText(uint8_t* out, const std::array<char16_t, N>& text) {
  for (size_t i = 0; i < N; ++i) Put<uint16_t>(out + 2 * i, text[i]);
}

template <size_t N>
void GetText(const uint8_t* in, std::array<char16_t, N>& text) {
  for (size_t i = 0; i < N; ++i) text[i] = Get<uint16_t>(in + 2 * i);
}

}  // namespace

TLogHeaderBytes EncodeLogHeader(const TLogHeader& header) {
  TLogHeaderBytes bytes{};
  Put(bytes.data() + kHighWaterMarkOffset, header.HighWaterMark);
  Put(bytes.data() + kNextPositionOffset, header.NextPosition);
  Put(bytes.data() + kHeaderSignatureOffset, header.Signature);
  Put(bytes.data() + kReservedOffset, header.Reserved);
  return bytes;
}

TLogHeader DecodeLogHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  TLogHeader header;
  header.HighWaterMark = Get<uint64_t>(bytes.data() + kHighWaterMarkOffset);
  header.NextPosition = Get<uint64_t>(bytes.data() + kNextPositionOffset);
  header.Signature = Get<uint32_t>(bytes.data() + kHeaderSignatureOffset);
  header.Reserved = Get<uint32_t>(bytes.data() + kReservedOffset);
  return header;
}

TLogEntryBytes EncodeLogEntry(const TLogEntry& entry) {
  // Zeroing the array is what clears the padding, since nothing is put at 1082.
  TLogEntryBytes bytes{};
  Put(bytes.data() + kFirstSignatureOffset, entry.FirstSignature);
  Put(bytes.data() + kTimeOffset, static_cast<uint32_t>(entry.Time));
  bytes[kLevelOffset] = entry.Level;
  bytes[kOperationOffset] = entry.Operation;
  PutText(bytes.data() + kSourceOffset, entry.Source);
  PutText(bytes.data() + kDestinationOffset, entry.Destination);
  PutText(bytes.data() + kAddressOffset, entry.IPAddress);
  Put(bytes.data() + kSecondSignatureOffset, entry.SecondSignature);
  return bytes;
}

TLogEntry DecodeLogEntry(std::span<const uint8_t, kEntrySize> bytes) {
  TLogEntry entry;
  entry.FirstSignature = Get<uint32_t>(bytes.data() + kFirstSignatureOffset);
  // Read unsigned, then converted, so FF FF FF FF comes back as -1.
  entry.Time = static_cast<int32_t>(Get<uint32_t>(bytes.data() + kTimeOffset));
  entry.Level = bytes[kLevelOffset];
  entry.Operation = bytes[kOperationOffset];
  GetText(bytes.data() + kSourceOffset, entry.Source);
  GetText(bytes.data() + kDestinationOffset, entry.Destination);
  GetText(bytes.data() + kAddressOffset, entry.IPAddress);
  entry.SecondSignature = Get<uint32_t>(bytes.data() + kSecondSignatureOffset);
  return entry;
}

// The signatures sit at the two ends of a record, so one with either end unwritten fails, as does
// an all-zero slot.
bool HasValidSignatures(const TLogEntry& entry) {
  return entry.FirstSignature == kEntryFirstSignature && entry.SecondSignature == kEntrySecondSignature;
}
