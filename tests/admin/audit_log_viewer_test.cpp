// The audit log viewer over the real log file of a safe: records in order, sorting, details,
// clearing, export bytes, repair of a damaged record, and the Admin-only rule.
#include "admin/audit_log_viewer.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include "admin/audit_log_model.h"
#include "admin_fixture.h"
#include "fileman/audit_log_codec.h"
#include "fileman/display_text.h"
#include "fileman/support/fileops_fixture.h"
#include "platform/wide_exception.h"
#include "ui/support/modal_driver.h"

namespace {

using namespace AdminTesting;
using namespace FileManTesting;
using namespace AuditLogFormat;

// Base time of the records. The session spaces its records ten seconds apart, so order by time and
// order of writing agree.
constexpr int32_t kStart = 1700000000;

// Builds one raw record. The view's copy writes no terminator, and stopping at kPathUnits - 1
// leaves the last unit of each path field as a fresh TLogEntry has it.
TLogEntry Entry(int32_t time, uint8_t level, uint8_t operation, const char16_t* source, const char16_t* destination) {
  TLogEntry entry;
  entry.Time = time;
  entry.Level = level;
  entry.Operation = operation;
  std::u16string_view(source).copy(entry.Source.data(), kPathUnits - 1);
  std::u16string_view(destination).copy(entry.Destination.data(), kPathUnits - 1);
  std::u16string_view(u"192.168.1.20").copy(entry.IPAddress.data(), kAddressUnits);
  return entry;
}

class AuditLogViewerTest : public AdminTest {
 protected:
  // The viewer reads the log at the Admin level, so that is the default here; a test about lower
  // levels logs in again.
  void SetUp() override {
    AdminTest::SetUp();
    LogInAs(TAccessLevel::Admin);
  }

  // A session as the file manager writes it: records queued in order, written together.
  void WriteSession() {
    fileMan->BeginLogSession();
    // Assigning replaces whatever was queued, so the log gets exactly these four. The last has
    // level 7 and operation 10, which the viewer shows as "Undefined", and texts with a formula
    // start and quotes for the export to treat.
    fileMan->PendingLog = {Entry(kStart, 1, loUpload, u"/home/me/B.txt", u"/B.txt"),
                           Entry(kStart + 10, 1, loCopy, u"/B.txt", u"/a.txt"),
                           Entry(kStart + 20, 2, loDelete, u"/a.txt", u""),
                           Entry(kStart + 30, 7, 10, u"=cmd|' /C calc'!A0", u"say \"hi\"")};
    fileMan->FlushLog();
  }

  // The viewer, shown and read.
  std::unique_ptr<TfmAuditLog> ShowViewer() {
    // FileMan has to be set before show(), because showing the viewer is what reads the log.
    auto viewer = std::make_unique<TfmAuditLog>();
    viewer->FileMan = fileMan.get();
    viewer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    return viewer;
  }

  // Goes through the model, so the texts come in the order the current sort gives, not in the
  // order of the file.
  static QStringList Column(const TfmAuditLog& viewer, int column) {
    QStringList texts;
    for (int row = 0; row < viewer.Model->rowCount(); ++row)
      texts << viewer.Model->index(row, column).data().toString();
    return texts;
  }

  // A mouse click on the column's title.
  static void ClickColumn(TfmAuditLog& viewer, int column) {
    // The position is taken from the header's viewport, so a scrolled header is hit too. Five
    // pixels in keeps the click off the section's edge, where a press could start a resize.
    QHeaderView* header = viewer.LogView->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }

  // Decodes the header from the file in the safe, not from the viewer's memory, so a test sees
  // what was really stored. The log must hold at least kHeaderSize bytes, as the fixed-size span
  // does not check it.
  TLogHeader Header() {
    const std::vector<uint8_t> log = ReadSafeFile(kFilePath);
    return DecodeLogHeader(std::span<const uint8_t, kHeaderSize>(log.data(), kHeaderSize));
  }
};

TEST_F(AuditLogViewerTest, ShowsTheSessionNewestFirstAndSortsByColumn) {
  WriteSession();
  const auto viewer = ShowViewer();
  // The tester stays attached during the sorts below and checks that the model signals its changes
  // consistently. In this mode it logs a warning and does not fail the test.
  QAbstractItemModelTester tester(viewer->Model, QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_EQ(viewer->Status->currentMessage(), QStringLiteral("4 records"));
  // The reverse of the order written: the record at kStart + 30 is row 0 and the one at kStart is
  // row 3.
  EXPECT_EQ(Column(*viewer, 2), QStringList({QStringLiteral("Undefined"), QStringLiteral("Delete"),
                                             QStringLiteral("Copy"), QStringLiteral("Upload")}));
  EXPECT_EQ(Column(*viewer, 1), QStringList({QStringLiteral("Undefined"), QStringLiteral("Public"),
                                             QStringLiteral("Admin"), QStringLiteral("Admin")}));
  EXPECT_EQ(Column(*viewer, 0)[3], FormatTime(kStart));
  EXPECT_EQ(Column(*viewer, 5)[0], QStringLiteral("192.168.1.20"));

  // Paths sort without regard to case: /a.txt comes before /B.txt, although 'B' has the lower
  // character code.
  ClickColumn(*viewer, 3);
  EXPECT_EQ(Column(*viewer, 3), QStringList({QStringLiteral("/a.txt"), QStringLiteral("/B.txt"),
                                             QStringLiteral("/home/me/B.txt"), QStringLiteral("=cmd|' /C calc'!A0")}));
  // Both clicks on the time column leave the newest record on top, so a second click does not turn
  // the order around.
  for (int click = 0; click < 2; ++click) {
    ClickColumn(*viewer, 0);
    EXPECT_EQ(Column(*viewer, 2)[0], QStringLiteral("Undefined"));
  }
  // The operations do not come alphabetically: Copy stands behind Upload, and the unknown
  // operation comes first.
  ClickColumn(*viewer, 2);
  EXPECT_EQ(Column(*viewer, 2), QStringList({QStringLiteral("Undefined"), QStringLiteral("Upload"),
                                             QStringLiteral("Copy"), QStringLiteral("Delete")}));
}

TEST_F(AuditLogViewerTest, DetailsShowTheSelectedRecordAndNothingWithoutOne) {
  WriteSession();
  const auto viewer = ShowViewer();
  // The current row has to be deselected first, or the trigger below would open a details window
  // that nothing here closes.
  viewer->LogView->clearSelection();
  viewer->acDetails->trigger();  // no row selected: no window
  // Row 2 of the newest-first list is the second record written, the Copy at kStart + 10.
  viewer->LogView->setCurrentIndex(viewer->Model->index(2, 0));
  // The handler is set up before the key press because the details window is modal: keyClick does
  // not return until accept() has closed it.
  WhenModalShown<TfmEventDetails>([](TfmEventDetails& details) {
    EXPECT_EQ(details.lbOperation->text(), QStringLiteral("Copy"));
    EXPECT_EQ(details.lbLevel->text(), QStringLiteral("Admin"));
    EXPECT_EQ(details.lbTime->text(), FormatTime(kStart + 10));
    EXPECT_EQ(details.mmDetails->toPlainText(),
              QStringLiteral("Source: /B.txt\nDestination: /a.txt\nIP: 192.168.1.20"));
    details.accept();
  });
  // Alt+Return, the action's shortcut.
  QTest::keyClick(viewer->LogView, Qt::Key_Return, Qt::AltModifier);
}

TEST_F(AuditLogViewerTest, ClearingAsksAndEmptiesTheLogOnYesOnly) {
  WriteSession();
  const auto viewer = ShowViewer();
  // Answers are used up in order: the first trigger gets No, the second Yes.
  answerer.Answer({DialogButton::No, DialogButton::Yes});
  viewer->acClearLog->trigger();
  EXPECT_EQ(viewer->Model->rowCount(), 4);
  // Records start at offset 24, so four of them end at 24 + 4 * kEntrySize. After No the stored
  // mark still stands there, not just the rows on screen.
  EXPECT_EQ(Header().HighWaterMark, 24 + 4 * kEntrySize);
  viewer->acClearLog->trigger();
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList(2, QStringLiteral("Do you really want to permanently clear the Audit Log?")));
  // With No as the default, a careless Return keeps the log.
  EXPECT_EQ(answerer.Asked()[0].defaultButton, DialogButtons(DialogButton::No));
  EXPECT_EQ(viewer->Model->rowCount(), 0);
  EXPECT_EQ(viewer->Status->currentMessage(), QStringLiteral("0 records"));
  // Clearing puts both positions back to where the first record goes, so the next record written
  // starts the log anew.
  EXPECT_EQ(Header().HighWaterMark, 24u);
  EXPECT_EQ(Header().NextPosition, 24u);
}

TEST_F(AuditLogViewerTest, ExportWritesTheListAsUtf16CsvOrSaysWhyNot) {
  WriteSession();
  const auto viewer = ShowViewer();
  const QString path = host.Q("log.csv");
  // Stands in for the file dialog, which would otherwise wait for a user.
  viewer->ChooseExportFile = [&](QWidget*) { return path; };
  answerer.Answer({DialogButton::OK});
  viewer->acExport->trigger();
  EXPECT_TRUE(answerer.AskedTexts().constLast().startsWith(QStringLiteral("The Audit Log was successfully exported")));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // An odd length would mean half a UTF-16 unit, and the division below would silently drop it.
  ASSERT_EQ(bytes.size() % 2, 0);
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6);  // the titles, four records, and nothing behind the last CR LF
  EXPECT_EQ(lines[0], QStringLiteral("Timestamp,Level,Operation,Source,Destination,IP"));
  // The export follows the list, so the newest record comes first. Its source gets the apostrophe,
  // and the quotes in its destination are doubled.
  EXPECT_EQ(lines[1], QStringLiteral("\"") + FormatTime(kStart + 30) +
                          QStringLiteral("\",\"Undefined\",\"Undefined\",\"'=cmd|' /C calc'!A0\",\"say \"\"hi\"\"\","
                                         "\"192.168.1.20\""));
  EXPECT_EQ(lines[4], QStringLiteral("\"") + FormatTime(kStart) +
                          QStringLiteral("\",\"Admin\",\"Upload\",\"/home/me/B.txt\",\"/B.txt\",\"192.168.1.20\""));
  EXPECT_EQ(lines[5], QString());
  // The first two bytes are 54 00: the low byte of 'T' comes first and no byte-order mark stands
  // before it.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 'T');
  EXPECT_EQ(bytes[1], '\0');

  // A file that cannot be made: said so, and no success box.
  viewer->ChooseExportFile = [&](QWidget*) { return host.Q("missing/log.csv"); };
  // Drops the texts of the first export, so the count of one below covers the failed export alone.
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::OK});
  viewer->acExport->trigger();
  ASSERT_EQ(answerer.AskedTexts().size(), 1);
  EXPECT_TRUE(answerer.AskedTexts()[0].startsWith(QStringLiteral("The Audit Log could not be exported")));
}

TEST_F(AuditLogViewerTest, ExportKeepsCharactersOutsideTheCodePage) {
  fileMan->BeginLogSession();
  // Cyrillic and Japanese in one path, which an export through a single-byte code page would lose.
  fileMan->PendingLog = {Entry(kStart, 1, loUpload, u"/Доки/日本.txt", u"/x")};
  fileMan->FlushLog();
  const auto viewer = ShowViewer();
  const QString path = host.Q("log.csv");
  viewer->ChooseExportFile = [&](QWidget*) { return path; };
  answerer.Answer({DialogButton::OK});
  viewer->acExport->trigger();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  EXPECT_TRUE(text.contains(QStringLiteral("\"/Доки/日本.txt\""))) << text.toStdString();
}

TEST_F(AuditLogViewerTest, DamagedRecordIsOfferedForRepair) {
  WriteSession();
  // The third record's second signature is broken.
  const uint64_t third = 24 + 2 * kEntrySize;
  // Zeroing four bytes breaks the signature of the third record; the fourth stays whole.
  PatchSafeFile(kFilePath, third + kSecondSignatureOffset, {0, 0, 0, 0});
  answerer.Answer({DialogButton::No});
  {
    // Reading stops at the damaged record, so two rows remain, and the intact fourth is not shown.
    // The block closes this viewer before the next one opens the same log.
    const auto viewer = ShowViewer();
    EXPECT_EQ(viewer->Model->rowCount(), 2);
  }
  EXPECT_EQ(Header().HighWaterMark, 24 + 4 * kEntrySize) << "No leaves the file as it was";
  // On Yes the log is cut at the start of the damaged record. Both positions become 24 + 2 *
  // kEntrySize, so the intact fourth record goes as well.
  answerer.Answer({DialogButton::Yes});
  const auto viewer = ShowViewer();
  EXPECT_EQ(viewer->Model->rowCount(), 2);
  EXPECT_EQ(viewer->Status->currentMessage(), QStringLiteral("2 records"));
  EXPECT_TRUE(answerer.AskedTexts().constLast().startsWith(QStringLiteral("An error occurred while reading")));
  EXPECT_EQ(Header().HighWaterMark, third);
  EXPECT_EQ(Header().NextPosition, third);
}

// No session has been written here. That must count as zero records and not as damage, so no
// answer is prepared for a question.
TEST_F(AuditLogViewerTest, EmptyLogShowsNoRowAndAsksNothing) {
  const auto viewer = ShowViewer();
  EXPECT_EQ(viewer->Model->rowCount(), 0);
  EXPECT_EQ(viewer->Status->currentMessage(), QStringLiteral("0 records"));
}

TEST_F(AuditLogViewerTest, OnlyTheAdminSeesTheLog) {
  WriteSession();
  for (TAccessLevel level : {TAccessLevel::Public, TAccessLevel::Private, TAccessLevel::Shred}) {
    LogInAs(level);
    // The command throws before it shows a box. The total of nine texts below confirms this, as
    // the viewer alone accounts for all of them.
    EXPECT_THROW(ShowAuditLogCommand(*fileMan, nullptr), EWideException);
    // The viewer itself refuses to read, says why and closes; its Clear Log refuses as well.
    answerer.Answer({DialogButton::OK, DialogButton::Yes, DialogButton::OK});
    TfmAuditLog viewer;
    viewer.FileMan = fileMan.get();
    viewer.show();
    EXPECT_EQ(viewer.Model->rowCount(), 0);
    // The viewer closes itself through the event loop, after show() has returned, so the test
    // waits for it. Clear Log is tried afterwards and must still refuse.
    QTRY_VERIFY(!viewer.isVisible());
    viewer.acClearLog->trigger();
  }
  EXPECT_EQ(Header().HighWaterMark, 24 + 4 * kEntrySize);
  // Three levels with three boxes each.
  EXPECT_EQ(answerer.AskedTexts().size(), 9);
  EXPECT_TRUE(answerer.AskedTexts()[0].contains(QStringLiteral("only while operating at the Admin level")));
}

}  // namespace
