#pragma once
// A safe with its audit log open and a host folder beside it, with the owner's handlers that a
// file command meets: the audit session begins with the operation and is written when it ends,
// and every progress report is written down. A test can cancel at a chosen report.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fileman/audit_log_format.h"
#include "fileman/support/host_folder.h"
#include "fileman/support/safe_fixture.h"

namespace FileManTesting {

struct TFileReport {
  std::string text;
  uint64_t done;
  uint64_t total;
};

struct TAuditRecord {
  uint8_t operation;
  std::u16string source;
  std::u16string destination;
  bool operator==(const TAuditRecord&) const = default;
};
void PrintTo(const TAuditRecord& record, std::ostream* out);

class HostOpsTest : public SafeTest {
 protected:
  void SetUp() override;

  // A new file of the safe with these bytes, attribute word and times (creation, access, modification).
  void PutSafeBytes(const WideString& path, const std::vector<uint8_t>& bytes, uint16_t attributes = EFS::eaFile,
                    EFS::efs_time_t creation = 900000000, EFS::efs_time_t access = 1000000000,
                    EFS::efs_time_t modification = 1100000000);
  // The names in a folder of the safe, sorted; the audit log is never among them.
  std::vector<std::u16string> SafeNames(const std::u16string& folder);
  // The names in a folder on the host, sorted.
  static std::vector<std::string> HostNames(const std::string& folder);
  // Every record of the audit log file, oldest first, decoded from the file's bytes.
  std::vector<TAuditRecord> AuditRecords();
  // The free bytes of the safe.
  uint64_t FreeBytes();
  std::vector<std::string> Captions() const { return captions; }
  // The text of each box asked, in order.
  std::vector<std::string> BoxTexts() const;

  THostFolder host;
  std::vector<std::string> captions;
  std::vector<TFileReport> fileReports;
  std::vector<std::pair<uint64_t, uint64_t>> totalReports;
  // Asked at each file report; true sets the operation's cancel flag.
  std::function<bool(const TFileReport&)> cancelAt;
};

}  // namespace FileManTesting
