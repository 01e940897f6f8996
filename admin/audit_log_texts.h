#pragma once
// What the audit log viewer shows of a record, in the six columns of its list and its export,
// and the orders its columns sort in.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "fileman/audit_log_format.h"

inline constexpr int kAuditColumnCount = 6;
// The column titles as message ids: Timestamp, Level, Operation, Source, Destination, IP.
extern const std::array<const char*, kAuditColumnCount> kAuditColumnTitles;

// "Admin", "Public", "Private", "Shred" for 1 to 4, "Undefined" for any other byte; translated.
QString LevelName(uint8_t level);
// The display text of the operation code, "Undefined" for 0, 10 and every code above 15; translated.
QString OperationName(uint8_t operation);
// The UTF-16 text of a field up to its first zero unit, never beyond the field.
template <size_t N>
QString FieldText(const std::array<char16_t, N>& field) {
  size_t length = 0;
  while (length < N && field[length] != u'\0') ++length;
  return QString::fromUtf16(field.data(), static_cast<qsizetype>(length));
}

// The six texts of a record: time, level, operation, source, destination, IP.
QStringList AuditRowTexts(const TLogEntry& entry);

// Puts the records in the fixed order of the column: time, level and operation descending,
// the three texts ascending without regard to case (in the user's locale).
void SortAuditRecords(std::vector<TLogEntry>& records, int column);
