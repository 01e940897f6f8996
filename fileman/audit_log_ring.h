#pragma once
// Where the records of the audit log go. Records follow one another from offset 24; a record
// that would reach the end of the file (its end at or past the file size) goes to offset 24
// instead and replaces the oldest. The high-water mark follows the writes until the first wrap
// and then stays at the end of the last slot. In a file of 0x500000 bytes 4818 records fit,
// the last one ending at 5,242,008.
#include <cstdint>

#include "fileman/audit_log_format.h"

// The place of one record and the header that describes the log after it is written.
struct TLogPlacement {
  uint64_t Offset;
  TLogHeader Header;
};

TLogPlacement PlaceLogRecord(const TLogHeader& header, uint64_t fileSize);

// How many records a log file of that size holds.
uint64_t LogCapacity(uint64_t fileSize);

// Whether a header read from a file of that size can be written on: the signature holds, and
// its positions are usable.
bool IsUsableLogHeader(const TLogHeader& header, uint64_t fileSize);
// Whether both positions lie on record boundaries inside the file, the next one not beyond the
// mark: the records they point at can be kept, whatever the signature says.
bool HasUsableLogPositions(const TLogHeader& header, uint64_t fileSize);
