#pragma once
// Reading the audit log for the viewer, and the viewer's clearing and repair of it. Only the
// Admin may read or change the log: each function refuses every other level, so no window or
// command can show the log to a user the menu would not offer it to.
#include <cstdint>
#include <optional>
#include <vector>

#include "fileman/audit_log_format.h"

class TFileMan;

namespace EFS {
class TEFStream;
}

struct TAuditLogRead {
  // The good records in file order, up to the first damaged one.
  std::vector<TLogEntry> Records;
  // The start of the first record whose signatures are wrong or that could not be read whole.
  std::optional<uint64_t> DamagedOffset;
};

// Reads records from offset 24 while the position is below the header's high-water mark.
TAuditLogRead ReadAuditRecords(EFS::TEFStream& stream);

// Raises EWideException below the Admin level.
void RequireAuditLogAccess(const TFileMan& fileMan);
// A stream of its own on the log file, read and freed here.
TAuditLogRead ReadAuditLog(TFileMan& fileMan);
void ClearAuditLog(TFileMan& fileMan);
// Drops the record at the offset and every one behind it.
void RepairAuditLog(TFileMan& fileMan, uint64_t damagedOffset);
