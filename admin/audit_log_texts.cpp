/*
 * Turns the raw fields of a log record into display texts and orders records by column. The six
 * columns have one fixed order, shared by the titles, AuditRowTexts and the cases of
 * SortAuditRecords, so a change to one must be made in the others. Names are kept as message ids
 * and translated at each call, so they follow the current language.
 */
#include "admin/audit_log_texts.h"

#include <algorithm>

#include "fileman/display_text.h"
#include "ui/core/translation.h"

const std::array<const char*, kAuditColumnCount> kAuditColumnTitles = {
    N_("Timestamp"), N_("Level"), N_("Operation"), N_("Source"), N_("Destination"), N_("IP")};

namespace {

const char* const kUndefined = N_("Undefined");

// Indexed by the operation code; nullptr where the code is not used.
constexpr std::array<const char*, 16> kOperationNames = {nullptr,           N_("Delete"),
                                                         N_("Copy"),        N_("Move"),
                                                         N_("Upload"),      N_("Update"),
                                                         N_("Open"),        N_("Read Folder"),
                                                         N_("Secure View"), N_("Extract"),
                                                         nullptr,           N_("Create Folder"),
                                                         N_("Rename"),      N_("Truncate Audit Log"),
                                                         N_("Backup"),      N_("Restore")};

// Lower-casing both sides first takes case out of the comparison: "Beta" and "beta" compare equal.
int CompareTexts(const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()); }

}  // namespace

QString LevelName(uint8_t level) {
  switch (level) {
    case 1:
      return Translation::Translate("Admin");
    case 2:
      return Translation::Translate("Public");
    case 3:
      return Translation::Translate("Private");
    case 4:
      return Translation::Translate("Shred");
    default:
      return Translation::Translate(kUndefined);
  }
}

QString OperationName(uint8_t operation) {
  // The size test comes first, so that no code can index past the table: 13 gives "Truncate Audit
  // Log", while 10 (a null entry) and 16 (beyond the end) both give "Undefined".
  const char* name = operation < kOperationNames.size() ? kOperationNames[operation] : nullptr;
  return Translation::Translate(name ? name : kUndefined);
}

QStringList AuditRowTexts(const TLogEntry& entry) {
  return {FormatTime(entry.Time),  LevelName(entry.Level),       OperationName(entry.Operation),
          FieldText(entry.Source), FieldText(entry.Destination), FieldText(entry.IPAddress)};
}

void SortAuditRecords(std::vector<TLogEntry>& records, int column) {
  // Takes a pointer to a member and returns a comparer for it; auto lets the fields be arrays of
  // different lengths.
  const auto byText = [](auto field) {
    return [field](const TLogEntry& a, const TLogEntry& b) {
      return CompareTexts(FieldText(a.*field), FieldText(b.*field)) < 0;
    };
  };
  // std::sort is not stable, so records that compare equal may change places. A column outside 0
  // to 5 leaves the records as they are.
  switch (column) {
    case 0:
      std::sort(records.begin(), records.end(), [](const TLogEntry& a, const TLogEntry& b) { return a.Time > b.Time; });
      break;
    case 1:
      // By the code, not by the name shown: Shred (4), Private (3), Public (2), Admin (1).
      std::sort(records.begin(), records.end(),
                [](const TLogEntry& a, const TLogEntry& b) { return a.Level > b.Level; });
      break;
    case 2:
      std::sort(records.begin(), records.end(),
                [](const TLogEntry& a, const TLogEntry& b) { return a.Operation > b.Operation; });
      break;
    case 3:
      std::sort(records.begin(), records.end(), byText(&TLogEntry::Source));
      break;
    case 4:
      std::sort(records.begin(), records.end(), byText(&TLogEntry::Destination));
      break;
    case 5:
      std::sort(records.begin(), records.end(), byText(&TLogEntry::IPAddress));
      break;
    default:
      break;
  }
}
