#pragma once
// The file operations over a real safe, with the main window's part played by the fixture: the
// start of an operation begins an audit session and its end writes it into the log file, every
// callback is recorded, and a test can cancel at any file progress report. A second safe in a
// container file of its own stands for a backup.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fileman/support/safe_fixture.h"

namespace FileManTesting {

// Bytes that change from position to position and with the seed, so that a shifted, short or
// mixed-up copy never compares equal.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed);

struct TTimes {
  int32_t Creation;
  int32_t Access;
  int32_t Modification;
  bool operator==(const TTimes&) const = default;
};

// Engine helpers for any file system.
void WriteFile(EFS::TEFilesystem& filesystem, const WideString& path, const std::vector<uint8_t>& bytes,
               uint16_t attributes = EFS::eaFile, TTimes times = {1000000000, 1000000100, 1000000200});
std::vector<uint8_t> ReadFile(EFS::TEFilesystem& filesystem, const WideString& path);
TTimes TimesOf(EFS::TEFilesystem& filesystem, const WideString& path);
// The names in a folder but "." and "..", in the engine's order.
std::vector<WideString> Names(EFS::TEFilesystem& filesystem, const WideString& folder);

uint64_t FreeBytes(EFS::TEFilesystem& filesystem);
// Fills the file system with a file "/filler" until at most left bytes are free, and returns
// the bytes then free (a block or two below left where extent blocks were needed).
uint64_t FillUntil(EFS::TEFilesystem& filesystem, uint64_t left);

// One report of the file manager to its owner. Kind: 'S' operation start (Text = caption),
// 'F' file progress, 'T' total progress, 'E' operation end.
struct TReport {
  char Kind;
  QString Text;
  uint64_t Done;
  uint64_t Total;
  bool operator==(const TReport&) const = default;
};
void PrintTo(const TReport& report, std::ostream* out);

// One record of the audit log file, as the viewer would show it.
struct TAuditRecord {
  TLogOperation Operation;
  WideString Source;
  WideString Destination;
  bool operator==(const TAuditRecord&) const = default;
};
void PrintTo(const TAuditRecord& record, std::ostream* out);

class FileOpsTest : public SafeTest {
 protected:
  void SetUp() override;
  // Ends the safe of the test and starts a new one, with a new script, for the next case of a table.
  void FreshSafe();

  // The Cancel flag is set at the report of this kind ('F' file, 'T' total) with this index (from 0).
  void CancelAt(char kind, size_t index) { cancelAt_ = {kind, index}; }
  // The records in the log file, oldest first.
  std::vector<TAuditRecord> AuditRecords();
  // The boxes asked so far, as text.
  std::vector<QString> BoxTexts() const;

  std::vector<TReport> reports;

 private:
  void Record();
  // Sets the Cancel flag when the report is the one asked for.
  void CountReport(char kind, bool& cancel);

  std::optional<std::pair<char, size_t>> cancelAt_;
  size_t fileReports_ = 0;
  size_t totalReports_ = 0;
};

// A second safe, formatted in a container file of its own, with a file manager over it as
// the restore wizard has.
class TSecondSafe {
 public:
  explicit TSecondSafe(uint64_t blocks = 4096);
  ~TSecondSafe();
  TSecondSafe(const TSecondSafe&) = delete;
  TSecondSafe& operator=(const TSecondSafe&) = delete;

  EFS::TEFilesystem& Engine() { return *fileMan.Filesystem; }

  TFileMan fileMan;

 private:
  EFS::Testing::TTempContainerFile file_;
  EFS::TWinfileContainer container_;
};

}  // namespace FileManTesting
