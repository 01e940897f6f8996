// The CSV export's bytes: UTF-16LE without a byte-order mark, the title line bare, every field
// of a record quoted with its quotes doubled, a formula start defused, CR LF endings, and
// characters of any code page kept.
#include "admin/audit_log_csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Expected bytes are built by hand, the low byte of each UTF-16 unit before the high one, so the
// tests do not lean on the exporter's own encoding. 'T' becomes 54 00 and 日 (U+65E5) becomes E5
// 65. A character beyond 16 bits passes through as its two surrogates.
QByteArray Utf16Le(const QString& text) {
  QByteArray bytes;
  for (const QChar unit : text) {
    bytes.append(static_cast<char>(unit.unicode() & 0xFF));
    bytes.append(static_cast<char>(unit.unicode() >> 8));
  }
  return bytes;
}

// Three steps show in the expected fields: an apostrophe goes in front of a text that starts like
// a formula, inner quotes are doubled, and quotes go around the result. =HYPERLINK("x") thus ends
// as "'=HYPERLINK(""x"")". The apostrophe stands inside the outer quotes, where a spreadsheet sees
// it as the first character. The "/a=b" case shows that an equals sign further in does not count,
// and empty text still gives a pair of quotes.
TEST(AuditLogCsvTest, FieldsAreQuotedEscapedAndDefused) {
  const struct {
    QString text;
    QString field;
  } cases[] = {
      {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
      {QString(), QStringLiteral("\"\"")},
      {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
      {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
      {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"")},
      {QStringLiteral("+1"), QStringLiteral("\"'+1\"")},
      {QStringLiteral("-cmd"), QStringLiteral("\"'-cmd\"")},
      {QStringLiteral("@SUM(A1)"), QStringLiteral("\"'@SUM(A1)\"")},
      {QStringLiteral("/a=b"), QStringLiteral("\"/a=b\"")},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text.toStdString();
}

TEST(AuditLogCsvTest, FileIsUtf16LeWithBareTitlesAndCrLf) {
  const QStringList titles = {QStringLiteral("Timestamp"), QStringLiteral("Level"),       QStringLiteral("Operation"),
                              QStringLiteral("Source"),    QStringLiteral("Destination"), QStringLiteral("IP")};
  // Cyrillic and Japanese in one path, compared as raw bytes below, so a replaced character would
  // show.
  const QString source = QStringLiteral("/Доки/日本.txt");
  const std::vector<QStringList> rows = {{QStringLiteral("t"), QStringLiteral("Admin"), QStringLiteral("Upload"),
                                          source, QStringLiteral("/x \"y\""), QStringLiteral("10.0.0.1")}};
  const QByteArray bytes = AuditLogCsv(titles, rows);
  const QByteArray expected =
      Utf16Le(QStringLiteral("Timestamp,Level,Operation,Source,Destination,IP\r\n\"t\",\"Admin\",\"Upload\",\"") +
              source + QStringLiteral("\",\"/x \"\"y\"\"\",\"10.0.0.1\"\r\n"));
  EXPECT_EQ(bytes, expected);
  EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2)) << "no byte-order mark";
  // With no records the title line is still written, with its CR LF.
  EXPECT_EQ(AuditLogCsv(titles, {}), Utf16Le(titles.join(u',') + QStringLiteral("\r\n")));
}

// WriteCsvFile answers with an error text, and an empty one means success. Writing twice to the
// same path must leave just the second content: appending would read back as "firstsecond".
TEST(AuditLogCsvTest, WriteReportsFailureAndReplacesWhole) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("log.csv"));
  EXPECT_EQ(WriteCsvFile(path, "first"), QString());
  EXPECT_EQ(WriteCsvFile(path, "second"), QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "second");
  // The parent folder does not exist, and the writer must report that instead of creating it.
  EXPECT_NE(WriteCsvFile(folder.filePath(QStringLiteral("missing/log.csv")), "x"), QString());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing/log.csv"))));
}

}  // namespace
