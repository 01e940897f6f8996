#pragma once
// The one reader and writer of the audit log's header and records, byte for byte.
#include <array>
#include <cstdint>
#include <span>

#include "fileman/audit_log_format.h"

using TLogHeaderBytes = std::array<uint8_t, AuditLogFormat::kHeaderSize>;
using TLogEntryBytes = std::array<uint8_t, AuditLogFormat::kEntrySize>;

TLogHeaderBytes EncodeLogHeader(const TLogHeader& header);
TLogHeader DecodeLogHeader(std::span<const uint8_t, AuditLogFormat::kHeaderSize> bytes);

// The padding is written as zeros and skipped on reading.
TLogEntryBytes EncodeLogEntry(const TLogEntry& entry);
TLogEntry DecodeLogEntry(std::span<const uint8_t, AuditLogFormat::kEntrySize> bytes);

// A record is good when both of its signatures hold.
bool HasValidSignatures(const TLogEntry& entry);
