/*
 * Turns rows of texts into CSV bytes and saves them; the bytes are complete in memory before
 * WriteCsvFile opens the file.
 */
#include "admin/audit_log_csv.h"

#include <QSaveFile>

namespace {

void AppendUtf16Le(QByteArray& out, const QString& text) {
  for (const QChar unit : text) {
    const char16_t value = unit.unicode();
    // Low byte first whatever the machine's byte order: 'A' (0x0041) gives the bytes 41 00.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
  }
}

const QString kLineEnd = QStringLiteral("\r\n");

}  // namespace

QString CsvField(const QString& text) {
  QString field = text;
  field.replace(u'"', QStringLiteral("\"\""));
  // Tested before the outer quotes go on: =1+2 becomes "'=1+2", and a"b becomes "a""b".
  if (!field.isEmpty() && (field[0] == u'=' || field[0] == u'+' || field[0] == u'-' || field[0] == u'@')) {
    field.prepend(u'\'');
  }
  return u'"' + field + u'"';
}

QByteArray AuditLogCsv(const QStringList& titles, const std::vector<QStringList>& rows) {
  QByteArray out;
  AppendUtf16Le(out, titles.join(u',') + kLineEnd);
  for (const QStringList& row : rows) {
    QStringList fields;
    for (const QString& text : row) fields << CsvField(text);
    AppendUtf16Le(out, fields.join(u',') + kLineEnd);
  }
  return out;
}

QString WriteCsvFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    // Taken before cancelWriting, so that the reason is the one the write gave.
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}
