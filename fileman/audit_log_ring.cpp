/*
 * Works out offsets in the ring of log records without touching the file. PlaceLogRecord gives the
 * slot for the next record and the header that goes with it, which is the input for the record
 * after. The two header checks tell whether a header read back can serve as that input.
 */
#include "fileman/audit_log_ring.h"

using namespace AuditLogFormat;

namespace {

bool OnRecordBoundary(uint64_t offset) { return offset >= kHeaderSize && (offset - kHeaderSize) % kEntrySize == 0; }

}  // namespace

TLogPlacement PlaceLogRecord(const TLogHeader& header, uint64_t fileSize) {
  // Offsets compare as signed numbers, as the stream positions they are.
  const auto size = static_cast<int64_t>(fileSize);
  TLogPlacement placement{header.NextPosition, header};
  // In 0x500000 bytes, a record at 5,242,008 would end at 5,243,096, past 5,242,880, so it goes to
  // 24; the mark fails the same test below and stays at 5,242,008.
  if (static_cast<int64_t>(header.NextPosition + kEntrySize) >= size) placement.Offset = kHeaderSize;
  const uint64_t end = placement.Offset + kEntrySize;
  if (static_cast<int64_t>(header.HighWaterMark + kEntrySize) < size) placement.Header.HighWaterMark = end;
  placement.Header.NextPosition = end;
  return placement;
}

uint64_t LogCapacity(uint64_t fileSize) {
  if (fileSize <= kHeaderSize) return 0;
  // The 1 taken off rules out a record ending exactly at the file size: 1112 bytes hold none.
  return (fileSize - kHeaderSize - 1) / kEntrySize;
}

bool IsUsableLogHeader(const TLogHeader& header, uint64_t fileSize) {
  return header.Signature == kHeaderSignature && HasUsableLogPositions(header, fileSize);
}

bool HasUsableLogPositions(const TLogHeader& header, uint64_t fileSize) {
  return OnRecordBoundary(header.NextPosition) && OnRecordBoundary(header.HighWaterMark) &&
         header.NextPosition <= header.HighWaterMark &&
         header.HighWaterMark <= kHeaderSize + LogCapacity(fileSize) * kEntrySize;
}
