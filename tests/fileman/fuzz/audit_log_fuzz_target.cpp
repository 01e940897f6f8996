// The audit log's header and records as read from a log file. The input is a file size (its
// first eight bytes), a header and records: each record must read and be written back to the
// same record, and a header the log accepts for writing in a file with room for a record must
// place the next record on a slot inside the file and describe the log after it as one it
// accepts again.
#include <algorithm>
#include <cstring>

#include "fileman/audit_log_codec.h"
#include "fileman/audit_log_ring.h"
#include "format_fuzz.h"

namespace Kelvane::Testing {
namespace {

using AuditLogFormat::kEntrySize;
using AuditLogFormat::kHeaderSize;

// Log files are far smaller; a size beyond this is no stream position.
constexpr uint64_t kLargestFile = uint64_t{1} << 40;

void CheckHeader(std::span<const uint8_t, kHeaderSize> bytes, uint64_t fileSize) {
  const TLogHeader header = DecodeLogHeader(bytes);
  RequireFuzz(DecodeLogHeader(EncodeLogHeader(header)) == header, "a header does not read back as written");
  // An empty log in a file cut short of one record is accepted: its records grow the file.
  if (!IsUsableLogHeader(header, fileSize) || LogCapacity(fileSize) == 0) return;
  const TLogPlacement placement = PlaceLogRecord(header, fileSize);
  RequireFuzz(placement.Offset >= kHeaderSize && (placement.Offset - kHeaderSize) % kEntrySize == 0,
              "a record is placed off its slots");
  RequireFuzz(placement.Offset + kEntrySize < fileSize, "a record is placed to reach the end of the file");
  RequireFuzz(IsUsableLogHeader(placement.Header, fileSize), "the header after a record is refused");
}

void CheckRecord(std::span<const uint8_t, kEntrySize> bytes) {
  const TLogEntry entry = DecodeLogEntry(bytes);
  const TLogEntryBytes written = EncodeLogEntry(entry);
  RequireFuzz(DecodeLogEntry(written) == entry, "a record does not read back as written");
  (void)HasValidSignatures(entry);
}

}  // namespace

void RunFormatFuzzInput(std::span<const uint8_t> input) {
  uint64_t fileSize = 0;
  const size_t sizeBytes = std::min(input.size(), sizeof fileSize);
  std::memcpy(&fileSize, input.data(), sizeBytes);
  fileSize %= kLargestFile;
  input = input.subspan(sizeBytes);
  if (input.size() < kHeaderSize) return;
  CheckHeader(input.first<kHeaderSize>(), fileSize);
  for (input = input.subspan(kHeaderSize); input.size() >= kEntrySize; input = input.subspan(kEntrySize))
    CheckRecord(input.first<kEntrySize>());
}

}  // namespace Kelvane::Testing
