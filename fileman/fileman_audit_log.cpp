// The audit log store: the log file in the real root of the safe, and the records that each
// operation queues and writes when it ends.

#include "fileman/audit_log_codec.h"
#include "fileman/audit_log_ring.h"
#include "fileman/audit_text_fields.h"
#include "fileman/fileman.h"
#include "fileman/host_address.h"
#include "fileman/virtual_buf.h"
#include "platform/wall_clock.h"

using namespace AuditLogFormat;
using EFS::TEFStream;

namespace {

std::u16string_view View(const QString& text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

void WriteAt(TEFStream& stream, uint64_t offset, const void* bytes, size_t count) {
  stream.Seek(static_cast<int64_t>(offset), TEFStream::TSeekOrigin::soBeginning);
  stream.Write(bytes, static_cast<int32_t>(count));
}

}  // namespace

void TFileMan::OpenLog() {
  CloseLog();
  nameSpaceIsRealRoot_ = true;
  const WideString path = kFilePath;
  if (!Filesystem->Exists(path)) {
    LogStream = std::make_unique<TEFStream>(path, TEFStream::fmCreate, Filesystem.get());
    InitializeLog();
    return;
  }
  LogStream = std::make_unique<TEFStream>(path, TEFStream::fmOpenReadWrite, Filesystem.get());
  TLogHeaderBytes bytes{};
  const int32_t read = LogStream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  const TLogHeader header = DecodeLogHeader(bytes);
  // A header that would send records to odd offsets, over the header or out of the file
  // starts the log afresh; one whose positions hold keeps its records and gets its signature back.
  if (read != static_cast<int32_t>(bytes.size()) ||
      !HasUsableLogPositions(header, static_cast<uint64_t>(LogStream->Size()))) {
    InitializeLog();
    return;
  }
  LogHeader = header;
  if (header.Signature != kHeaderSignature) {
    LogHeader.Signature = kHeaderSignature;
    WriteLogHeader();
  }
}

void TFileMan::CloseLog() {
  // Taken out of the member first, so the log counts as closed even when the close fails.
  delete LogStream.release();
}

void TFileMan::BeginLogSession() {
  PendingLog.clear();
  if (const std::optional<QString> address = QueryHostAddress()) IPAddress = *address;
}

void TFileMan::AddLogEntry(TLogOperation operation, const WideString& source, const WideString& destination) {
  TLogEntry entry;
  entry.Time = static_cast<int32_t>(Platform::WallClockSeconds());
  entry.Level = static_cast<uint8_t>(KeySafe->Level);
  entry.Operation = operation;
  FillPathField(entry.Source, source);
  FillPathField(entry.Destination, destination);
  FillAddressField(entry.IPAddress, View(IPAddress));
  PendingLog.push_back(entry);
}

void TFileMan::AddLogEntryW(TLogOperation operation, const QString& source, const QString& destination) {
  AddLogEntry(operation, source.toStdU16String(), destination.toStdU16String());
}

void TFileMan::FlushLog() {
  if (!LogStream) return;
  // A copy: nothing that runs while the records are written can change what is written.
  const std::vector<TLogEntry> records = PendingLog;
  const auto fileSize = static_cast<uint64_t>(LogStream->Size());
  // Records that follow one another in the file go out in one write.
  std::vector<uint8_t> run;
  uint64_t runOffset = 0;
  TLogHeader placed = LogHeader;
  const auto writeRun = [&] {
    WriteAt(*LogStream, runOffset, run.data(), run.size());
    LogHeader = placed;
    run.clear();
  };
  for (TLogEntry entry : records) {
    const TLogPlacement placement = PlaceLogRecord(placed, fileSize);
    if (!run.empty() && placement.Offset != runOffset + run.size()) writeRun();
    if (run.empty()) runOffset = placement.Offset;
    entry.FirstSignature = kEntryFirstSignature;
    entry.SecondSignature = kEntrySecondSignature;
    const TLogEntryBytes bytes = EncodeLogEntry(entry);
    run.insert(run.end(), bytes.begin(), bytes.end());
    placed = placement.Header;
  }
  if (!run.empty()) writeRun();
  WriteLogHeader();
}

std::unique_ptr<TEFStream> TFileMan::OpenLogStream() {
  const WideString path = kFilePath;
  const uint16_t mode = Filesystem->Exists(path) ? TEFStream::fmOpenReadWrite : TEFStream::fmCreate;
  return std::make_unique<TEFStream>(path, mode, Filesystem.get());
}

void TFileMan::ClearLog() {
  if (!LogStream) return;
  InitializeLog();
}

void TFileMan::ResetLog(uint64_t offset) {
  if (!LogStream) return;
  LogHeader.HighWaterMark = offset;
  LogHeader.NextPosition = offset;
  WriteLogHeader();
}

void TFileMan::InitializeLog() {
  const TVirtualBuf<uint8_t> zeros(kFileSize);
  WriteAt(*LogStream, 0, zeros.Data(), zeros.Size());
  LogHeader = TLogHeader{};
  WriteLogHeader();
}

void TFileMan::WriteLogHeader() {
  const TLogHeaderBytes bytes = EncodeLogHeader(LogHeader);
  WriteAt(*LogStream, 0, bytes.data(), bytes.size());
  LogStream->Seek(static_cast<int64_t>(LogHeader.NextPosition), TEFStream::TSeekOrigin::soBeginning);
}
