/*
 * Walks the log file record by record and guards the ways into it that start from a TFileMan.
 * ReadAuditLog, ClearAuditLog and RepairAuditLog check the level before they touch the log;
 * ReadAuditRecords works on a stream alone and checks no level. The damaged offset it returns is
 * what RepairAuditLog takes to cut the log.
 */
#include "admin/audit_log_reading.h"

#include <span>

#include "engine/efstream.h"
#include "fileman/audit_log_codec.h"
#include "fileman/fileman.h"
#include "platform/wide_exception.h"
#include "ui/core/translation.h"

using namespace AuditLogFormat;
using EFS::TEFStream;

TAuditLogRead ReadAuditRecords(TEFStream& stream) {
  TAuditLogRead result;
  stream.Seek(0, TEFStream::TSeekOrigin::soBeginning);
  TLogHeaderBytes headerBytes{};
  // A file too short for a header counts as an empty log, with no damage reported.
  if (stream.Read(headerBytes.data(), static_cast<int32_t>(headerBytes.size())) !=
      static_cast<int32_t>(headerBytes.size())) {
    return result;
  }
  const auto highWaterMark = static_cast<int64_t>(DecodeLogHeader(headerBytes).HighWaterMark);
  int64_t position = static_cast<int64_t>(kHeaderSize);
  while (position < highWaterMark) {
    TLogEntryBytes bytes{};
    stream.Seek(position, TEFStream::TSeekOrigin::soBeginning);
    const int32_t read = stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    const TLogEntry entry = DecodeLogEntry(bytes);
    // The buffer starts zeroed, so decoding has defined input even after a short read; the length
    // test then refuses the record.
    if (read != static_cast<int32_t>(bytes.size()) || !HasValidSignatures(entry)) {
      result.DamagedOffset = static_cast<uint64_t>(position);
      break;
    }
    result.Records.push_back(entry);
    position += static_cast<int64_t>(kEntrySize);
  }
  return result;
}

void RequireAuditLogAccess(const TFileMan& fileMan) {
  // With no KeySafe there is no level to compare, so access is refused as well.
  if (!fileMan.KeySafe || fileMan.KeySafe->Level != TAccessLevel::Admin)
    throw EWideException(Translation::Translate("The Audit Log can be viewed only while operating at the Admin level!")
                             .toStdU16String());
}

TAuditLogRead ReadAuditLog(TFileMan& fileMan) {
  RequireAuditLogAccess(fileMan);
  const std::unique_ptr<TEFStream> stream = fileMan.OpenLogStream();
  return ReadAuditRecords(*stream);
}

void ClearAuditLog(TFileMan& fileMan) {
  RequireAuditLogAccess(fileMan);
  fileMan.ClearLog();
}

void RepairAuditLog(TFileMan& fileMan, uint64_t damagedOffset) {
  RequireAuditLogAccess(fileMan);
  fileMan.ResetLog(damagedOffset);
}
