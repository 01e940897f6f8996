/*
 * Runs file operations over a real safe and keeps what they report, so a test can compare
 * callbacks, audit records and contents. SetUp() lets SafeTest format the safe, then opens the log
 * and hooks the callbacks; after that operations add to reports, and CountReport() may cancel
 * them. Records reach the log file when an operation ends, so AuditRecords() is meant for after
 * that point. The free functions take a file system as argument and so serve the test's own safe
 * and a TSecondSafe alike.
 */
#include "fileman/support/fileops_fixture.h"

#include <chrono>
#include <ostream>

#include "engine/block_manager_settings.h"
#include "engine/efs_handle_raii.h"
#include "fileman/audit_log_codec.h"

namespace FileManTesting {

namespace {

constexpr uint16_t kAccessReadWrite = 0x7E0;
constexpr uint8_t kSecondKey[] = "backup test key";

}  // namespace

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // Adding 1 keeps seed 0 from starting at state 0. The sum is an unsigned int, so seed 255 gives
  // 256 and does not wrap.
  uint32_t state = 0x9E3779B9u * (seed + 1u);
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat quickly; the lowest one
    // just alternates.
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

void WriteFile(EFS::TEFilesystem& filesystem, const WideString& path, const std::vector<uint8_t>& bytes,
               uint16_t attributes, TTimes times) {
  const uint64_t handle = filesystem.Open(path, kAccessReadWrite, 1, EFS::odCreateNew, attributes, 0);
  EFS::TEFSFileHandleRAII guard(&filesystem, handle);
  uint64_t written = 0;
  if (!bytes.empty()) filesystem.Write(handle, bytes.data(), bytes.size(), written);
  ASSERT_EQ(written, bytes.size());
  // The times go on after the data, so no later write through this handle can change them.
  ASSERT_TRUE(filesystem.SetTimes(handle, times.Creation, times.Access, times.Modification));
}

std::vector<uint8_t> ReadFile(EFS::TEFilesystem& filesystem, const WideString& path) {
  const uint64_t handle = filesystem.Open(path, kAccessReadWrite, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&filesystem, handle);
  uint64_t size = 0;
  filesystem.GetSize(handle, size);
  std::vector<uint8_t> bytes(size);
  uint64_t read = 0;
  if (size > 0) filesystem.Read(handle, bytes.data(), size, read);
  // A function that returns a value cannot use ASSERT. After a short read the test fails but goes
  // on, with zeros in the unread tail.
  EXPECT_EQ(read, size);
  return bytes;
}

TTimes TimesOf(EFS::TEFilesystem& filesystem, const WideString& path) {
  TTimes times{};
  filesystem.GetTimes(path, &times.Creation, &times.Access, &times.Modification);
  return times;
}

std::vector<WideString> Names(EFS::TEFilesystem& filesystem, const WideString& folder) {
  std::vector<WideString> names;
  EFS::EFS_FIND_DATA entry;
  const uint64_t handle = filesystem.FindFirst(folder, entry);
  do {
    if (entry.Name != u"." && entry.Name != u"..") names.push_back(entry.Name);
  } while (filesystem.FindNext(handle, entry));
  filesystem.FindClose(handle);
  return names;
}

uint64_t FreeBytes(EFS::TEFilesystem& filesystem) {
  uint64_t freeBytes = 0;
  uint64_t total = 0;
  filesystem.GetSpace(freeBytes, total);
  return freeBytes;
}

uint64_t FillUntil(EFS::TEFilesystem& filesystem, uint64_t left) {
  const uint64_t handle = filesystem.Open(u"/filler", kAccessReadWrite, 1, EFS::odCreateNew, EFS::eaFile, 0);
  EFS::TEFSFileHandleRAII guard(&filesystem, handle);
  const std::vector<uint8_t> chunk(1 << 20, 0);
  // Blocks for the file's extents come out of the free space too, so the end may fall short.
  while (FreeBytes(filesystem) > left) {
    // The loop has just seen more than left bytes free, so the subtraction cannot wrap. With
    // 2,500,000 free and left at 100,000, the first write takes a whole chunk of 1,048,576 bytes,
    // and the last one only what is still above left.
    const uint64_t count = std::min<uint64_t>(chunk.size(), FreeBytes(filesystem) - left);
    uint64_t written = 0;
    filesystem.Write(handle, chunk.data(), count, written);
  }
  return FreeBytes(filesystem);
}

void PrintTo(const TReport& report, std::ostream* out) {
  *out << report.Kind << "(\"" << report.Text.toStdString() << "\", " << report.Done << ", " << report.Total << ")";
}

void PrintTo(const TAuditRecord& record, std::ostream* out) {
  *out << int(record.Operation) << " \"" << Platform::ToUtf8(record.Source) << "\" -> \""
       << Platform::ToUtf8(record.Destination) << "\"";
}

void FileOpsTest::SetUp() {
  reports.clear();
  cancelAt_.reset();
  fileReports_ = 0;
  totalReports_ = 0;
  SafeTest::SetUp();
  fileMan->OpenLog();
  Record();
}

void FileOpsTest::FreshSafe() {
  // TearDown() comes first because it checks that the old script was used up before prompt is
  // replaced. Both calls are virtual, so a derived fixture's own steps run too; SetUp() also
  // clears the reports and any CancelAt().
  TearDown();
  prompt = TScriptedPrompt();
  SetUp();
}

// The callbacks are set on the current TFileMan only; the one that Mount() creates starts without
// them.
void FileOpsTest::Record() {
  fileMan->OnOperationStart = [this](TFileMan* sender, const QString& caption) {
    reports.push_back({'S', caption, 0, 0});
    sender->BeginLogSession();
  };
  fileMan->OnOperationEnd = [this](TFileMan* sender) {
    reports.push_back({'E', {}, 0, 0});
    sender->FlushLog();
  };
  fileMan->OnFileProgress = [this](TFileMan*, const QString& text, uint64_t done, uint64_t total, bool& cancel) {
    reports.push_back({'F', text, done, total});
    CountReport('F', cancel);
  };
  fileMan->OnTotalProgress = [this](TFileMan*, bool& cancel, uint64_t done, uint64_t total) {
    reports.push_back({'T', {}, done, total});
    CountReport('T', cancel);
  };
}

void FileOpsTest::CountReport(char kind, bool& cancel) {
  size_t& count = kind == 'F' ? fileReports_ : totalReports_;
  // Compared before counting, so indexes start at 0: CancelAt('F', 2) cancels at the third file
  // report. While cancelAt_ is empty nothing matches.
  if (cancelAt_ == std::pair{kind, count}) cancel = true;
  ++count;
}

std::vector<TAuditRecord> FileOpsTest::AuditRecords() {
  const std::vector<uint8_t> log = ReadSafeFile(AuditLogFormat::kFilePath);
  const TLogHeader header = DecodeLogHeader(std::span<const uint8_t, 24>(log.data(), 24));
  std::vector<TAuditRecord> records;
  // HighWaterMark is the offset where the used part ends. With kEntrySize at 1088 and a mark of
  // 2200, the entries at 24 and 1112 are read.
  for (uint64_t offset = 24; offset < header.HighWaterMark; offset += AuditLogFormat::kEntrySize) {
    const TLogEntry entry = DecodeLogEntry(std::span<const uint8_t, 1088>(log.data() + offset, 1088));
    records.push_back({static_cast<TLogOperation>(entry.Operation), WideString(entry.Source.data()),
                       WideString(entry.Destination.data())});
  }
  return records;
}

std::vector<QString> FileOpsTest::BoxTexts() const {
  std::vector<QString> texts;
  for (const TAskedBox& box : prompt.Asked()) texts.push_back(box.text);
  return texts;
}

TSecondSafe::TSecondSafe(uint64_t blocks) : file_(blocks) {
  container_.Mount(EFS::IContainer::kModeReadWrite, file_.WidePath());
  EFS::TBlockManagerSettings settings;
  settings.StartPause = std::chrono::milliseconds(0);
  settings.Journal.HandOverInterval = std::chrono::milliseconds(0);
  settings.Journal.WriterWait = std::chrono::milliseconds(50);
  Engine().SetBlockManagerSettings(settings);
  Engine().Init();
  Engine().Format(&container_, 4096, kSecondKey, sizeof kSecondKey);
  fileMan.Mounted = true;
}

TSecondSafe::~TSecondSafe() {
  // fileMan is declared before file_ and container_ and so is destroyed after them. The engine
  // must therefore let go of the container here, while it still exists.
  if (Engine().IsMounted()) Engine().Unmount();
  container_.Close();
}

}  // namespace FileManTesting
