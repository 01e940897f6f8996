#pragma once
// The audit log's export as CSV text: UTF-16LE without a byte-order mark, a title line of the
// six column titles (not quoted), then one line of six quoted fields per record, every line
// ended by CR LF. Characters are kept as they are, whatever the code page. A quote inside a
// field is doubled, and a field that a spreadsheet would take for a formula (one beginning
// with '=', '+', '-' or '@') starts with an apostrophe.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// One field as it stands in a record line, quotes included.
QString CsvField(const QString& text);

// The whole file: the title line and one line per row of six texts.
QByteArray AuditLogCsv(const QStringList& titles, const std::vector<QStringList>& rows);

// Writes the bytes to the file, replacing one that exists only once the new one is complete.
// Returns the empty text, or the reason of the failure.
QString WriteCsvFile(const QString& path, const QByteArray& bytes);
