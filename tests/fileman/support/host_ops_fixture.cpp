/*
 * Records what file commands between a safe and a host folder report and leave behind. SetUp()
 * hooks the owner's callbacks after SafeTest has made the file manager; the audit session opens
 * and is flushed from those callbacks, so AuditRecords() shows an operation once it has ended. The
 * helpers put files into the safe and return names, records and box texts in a form that tests can
 * compare directly.
 */
#include "fileman/support/host_ops_fixture.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "engine/efs_handle_raii.h"
#include "fileman/audit_log_codec.h"

namespace FileManTesting {

void PrintTo(const TAuditRecord& record, std::ostream* out) {
  *out << "{" << int(record.operation) << ", " << QString::fromStdU16String(record.source).toStdString() << ", "
       << QString::fromStdU16String(record.destination).toStdString() << "}";
}

void HostOpsTest::SetUp() {
  SafeTest::SetUp();
  fileMan->OpenLog();
  fileMan->OnOperationStart = [this](TFileMan* sender, const QString& caption) {
    // An operation's caption is followed by "end" when it finishes, so captions also shows whether
    // the operation was closed.
    captions.push_back(caption.toStdString());
    sender->BeginLogSession();
  };
  fileMan->OnOperationEnd = [this](TFileMan* sender) {
    captions.push_back("end");
    sender->FlushLog();
  };
  fileMan->OnFileProgress = [this](TFileMan*, const QString& text, uint64_t done, uint64_t total, bool& cancel) {
    fileReports.push_back({text.toStdString(), done, total});
    // The report is stored before cancelAt sees it, so the one that cancels is also in
    // fileReports. cancelAt is looked up at each report, so a test may set it after SetUp(), and
    // it can only raise the flag, not clear it.
    if (cancelAt && cancelAt(fileReports.back())) cancel = true;
  };
  fileMan->OnTotalProgress = [this](TFileMan*, bool&, uint64_t done, uint64_t total) {
    totalReports.emplace_back(done, total);
  };
}

void HostOpsTest::PutSafeBytes(const WideString& path, const std::vector<uint8_t>& bytes, uint16_t attributes,
                               EFS::efs_time_t creation, EFS::efs_time_t access, EFS::efs_time_t modification) {
  const uint64_t handle = Engine().Open(path, 0x7E0, 1, EFS::odCreateNew, attributes, 0);
  EFS::TEFSFileHandleRAII guard(&Engine(), handle);
  uint64_t written = 0;
  if (!bytes.empty()) Engine().Write(handle, bytes.data(), bytes.size(), written);
  // For empty bytes nothing is written and 0 equals 0, so an empty file passes.
  ASSERT_EQ(written, bytes.size());
  ASSERT_TRUE(Engine().SetTimes(handle, creation, access, modification));
}

std::vector<std::u16string> HostOpsTest::SafeNames(const std::u16string& folder) {
  std::vector<TFileManRecord> records;
  fileMan->ListFolder(QString::fromStdU16String(folder), records);
  std::vector<std::u16string> names;
  for (const TFileManRecord& record : records) names.push_back(record.Name.toStdU16String());
  // Sorted by code unit, not by language rules: "Z" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> HostOpsTest::HostNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The host lists a folder in no fixed order, so tests could not compare the names unsorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<TAuditRecord> HostOpsTest::AuditRecords() {
  const std::vector<uint8_t> log = ReadSafeFile(AuditLogFormat::kFilePath);
  const TLogHeader header = DecodeLogHeader(std::span<const uint8_t, 24>(log.data(), 24));
  std::vector<TAuditRecord> records;
  for (uint64_t offset = AuditLogFormat::kHeaderSize; offset < header.HighWaterMark;
       offset += AuditLogFormat::kEntrySize) {
    const TLogEntry entry = DecodeLogEntry(std::span<const uint8_t, 1088>(log.data() + offset, 1088));
    // EXPECT lets the loop go on, so a record with a bad signature fails the test but still
    // appears in the result.
    EXPECT_TRUE(HasValidSignatures(entry));
    records.push_back({entry.Operation, entry.Source.data(), entry.Destination.data()});
  }
  return records;
}

uint64_t HostOpsTest::FreeBytes() {
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  Engine().GetSpace(freeBytes, totalBytes);
  return freeBytes;
}

std::vector<std::string> HostOpsTest::BoxTexts() const {
  std::vector<std::string> texts;
  // An unexpected box is in the list too, since the prompt records a box before it looks for an
  // answer.
  for (const TAskedBox& box : prompt.Asked()) texts.push_back(box.text.toStdString());
  return texts;
}

}  // namespace FileManTesting
