#pragma once
// The audit log file "/$$$eventlog$$$.txt" in the real root of the safe: a 24-byte header and
// behind it a ring of 1088-byte records. The file is made at its full size and never grows.
// Every integer is little-endian; texts are UTF-16LE, zero-terminated and zero-filled.
#include <array>
#include <cstddef>
#include <cstdint>

namespace AuditLogFormat {

inline constexpr char16_t kFileName[] = u"$$$eventlog$$$.txt";
inline constexpr char16_t kFilePath[] = u"/$$$eventlog$$$.txt";
inline constexpr uint64_t kFileSize = 0x500000;

// The header.
inline constexpr uint64_t kHeaderSize = 24;
inline constexpr uint32_t kHeaderSignature = 0x0034B1EB;
inline constexpr size_t kHighWaterMarkOffset = 0;  // u64: just behind the highest record ever written
inline constexpr size_t kNextPositionOffset = 8;   // u64: where the next record goes
inline constexpr size_t kHeaderSignatureOffset = 16;
inline constexpr size_t kReservedOffset = 20;  // u32, 0

// A record.
inline constexpr uint64_t kEntrySize = 1088;
inline constexpr uint32_t kEntryFirstSignature = 0x0016391C;
inline constexpr uint32_t kEntrySecondSignature = 0x001E6A30;
inline constexpr size_t kPathUnits = 260;
inline constexpr size_t kAddressUnits = 16;
inline constexpr size_t kFirstSignatureOffset = 0;
inline constexpr size_t kTimeOffset = 4;       // i32 seconds since 1970
inline constexpr size_t kLevelOffset = 8;      // u8 access level
inline constexpr size_t kOperationOffset = 9;  // u8 operation code
inline constexpr size_t kSourceOffset = 10;    // 260 UTF-16 units
inline constexpr size_t kDestinationOffset = 530;
inline constexpr size_t kAddressOffset = 1050;  // 16 UTF-16 units of dotted IPv4 text
inline constexpr size_t kPaddingOffset = 1082;  // 2 zero bytes
inline constexpr size_t kSecondSignatureOffset = 1084;

// The header's positions when no record was written.
inline constexpr uint64_t kEmptyPosition = kHeaderSize;

static_assert(kSourceOffset + 2 * kPathUnits == kDestinationOffset);
static_assert(kDestinationOffset + 2 * kPathUnits == kAddressOffset);
static_assert(kAddressOffset + 2 * kAddressUnits == kPaddingOffset);
static_assert(kSecondSignatureOffset + 4 == kEntrySize);

}  // namespace AuditLogFormat

// The operation byte of a record. 0 and 10 are not used.
enum TLogOperation : uint8_t {
  loDelete = 1,
  loCopy = 2,
  loMove = 3,
  loUpload = 4,
  loUpdate = 5,
  loOpen = 6,
  loReadFolder = 7,  // written by no operation
  loSecureView = 8,
  loExtract = 9,
  loCreateFolder = 11,
  loRename = 12,
  loTruncateAuditLog = 13,  // written by no operation
  loBackup = 14,
  loRestore = 15,
};

struct TLogHeader {
  uint64_t HighWaterMark = AuditLogFormat::kEmptyPosition;
  uint64_t NextPosition = AuditLogFormat::kEmptyPosition;
  uint32_t Signature = AuditLogFormat::kHeaderSignature;
  uint32_t Reserved = 0;

  bool operator==(const TLogHeader&) const = default;
};

struct TLogEntry {
  uint32_t FirstSignature = 0;
  // Seconds since 1970-01-01 00:00 UTC, taken when the record was queued.
  int32_t Time = 0;
  // The TAccessLevel byte of the user.
  uint8_t Level = 0;
  // A TLogOperation code; any byte as read from a file.
  uint8_t Operation = 0;
  std::array<char16_t, AuditLogFormat::kPathUnits> Source{};
  std::array<char16_t, AuditLogFormat::kPathUnits> Destination{};
  std::array<char16_t, AuditLogFormat::kAddressUnits> IPAddress{};
  uint32_t SecondSignature = 0;

  bool operator==(const TLogEntry&) const = default;
};
