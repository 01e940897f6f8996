// The screens program of the administration windows (ui/support/screens_program.h), over a
// real safe holding a file five folders deep.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeView>
#include <memory>

#include "admin/about_box.h"
#include "admin/audit_log_model.h"
#include "admin/audit_log_texts.h"
#include "admin/audit_log_viewer.h"
#include "admin/backup_wizard.h"
#include "admin/restore_wizard.h"
#include "admin_fixture.h"
#include "fileman/support/fileops_fixture.h"
#include "ui/core/translation.h"
#include "ui/support/screens_program.h"
#include "ui/support/text_fit.h"
#include "ui/widgets/action_button.h"

namespace {

using namespace AdminTesting;
using namespace FileManTesting;

// A real safe holding the deep file, a few audit records and a backup of it all.
class ScreenSafe : public TFixtureOutsideTest<AdminTest> {
 public:
  // Both files are written before the backup is made, so the restore screens find them in it. The
  // log entries go in between BeginLogSession and FlushLog, giving the audit screen rows to show.
  ScreenSafe() {
    LogInAs(TAccessLevel::Admin);
    const WideString file = MakeDeepFile(Engine());
    WriteFile(Engine(), u"/notes.txt", Pattern(size_t{20}, uint8_t{2}), EFS::eaFile | EFS::eaSecured);
    fileMan->BeginLogSession();
    fileMan->AddLogEntry(loUpload, u"/home/someone/Documents/" + LongFileName().toStdU16String(), file);
    fileMan->AddLogEntry(loCreateFolder, u"Reports", u"/");
    fileMan->AddLogEntry(loSecureView, u"/notes.txt", u"");
    fileMan->FlushLog();
    BackupPath = host.Q("safe.tvb");
    BackUpWholeSafe(BackupPath);
  }
  TFileMan& FileMan() { return *fileMan; }
  QString Host() const { return host.Q(); }

  QString BackupPath;
};

// Shared by the backup, restore and audit screens, so they show the same contents. The callback in
// main releases it instead of leaving it to static destruction.
std::unique_ptr<ScreenSafe> safe;

ScreenSafe& Safe() { return MadeOnFirstUse(safe); }

// Uses a side effect of Node, which expands the nodes it passes on its way down; the item found is
// ignored. Only the branch leading to the deep file opens.
void ExpandAll(QTreeWidget* tree) { Node(tree, LongSafeFolder() + u'/' + LongFileName()); }

// Fills in the whole wizard up to the summary, then goes back to the wanted page index. For page 2
// that is four clicks on Next and two on Back, so earlier pages show their fields already filled
// in.
std::unique_ptr<QWidget> BackupOn(int page) {
  auto wizard = std::make_unique<TfmBackup>();
  wizard->SetFileMan(&Safe().FileMan());
  wizard->show();
  wizard->btNext->click();
  ExpandAll(wizard->FileTree);
  wizard->FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
  wizard->btNext->click();
  wizard->edDestination->setText(Safe().Host());
  wizard->edBackupName->setText(QStringLiteral("Weekly backup"));
  wizard->btNext->click();
  wizard->edBackupPass->setText(QStringLiteral("passphrase"));
  wizard->edConfirmation->setText(QStringLiteral("passphrase"));
  wizard->btNext->click();
  while (wizard->Pages->currentIndex() > page) wizard->btBack->click();
  return wizard;
}

// Unlike BackupOn, this goes forward only as far as asked: page 1 stops at the filled-in source,
// page 4 takes all four clicks on Next. The first click is unconditional, so the welcome page
// cannot be had from here.
std::unique_ptr<QWidget> RestoreOn(int page) {
  auto wizard = std::make_unique<TfmRestore>();
  // Set before the wizard gets as far as opening the backup, so that its engine runs with the
  // short test timings.
  wizard->BackupEngineSettings = QuickEngine();
  wizard->SetFileMan(&Safe().FileMan());
  wizard->show();
  wizard->btNext->click();
  wizard->edSource->setText(Safe().BackupPath);
  // Must match the passphrase that BackUpWholeSafe gives the backup file.
  wizard->edBackupPass->setText(QStringLiteral("pw"));
  if (page > 1) {
    wizard->btNext->click();
    ExpandAll(wizard->FileTree);
    wizard->FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
  }
  if (page > 2) {
    wizard->btNext->click();
    ExpandAll(wizard->DestFileTree);
    // The destination has to be a folder, so the path stops one level above the deep file.
    wizard->DestFileTree->setCurrentItem(Node(wizard->DestFileTree, LongSafeFolder()));
  }
  if (page > 3) wizard->btNext->click();
  return wizard;
}

std::unique_ptr<QWidget> AuditLog() {
  auto viewer = std::make_unique<TfmAuditLog>();
  viewer->FileMan = &Safe().FileMan();
  viewer->show();
  viewer->LogView->setCurrentIndex(viewer->Model->index(0, 0));
  return viewer;
}

std::unique_ptr<QWidget> LogDetails() {
  AuditLog();  // reads the log as the viewer does
  auto details = std::make_unique<TfmEventDetails>();
  // A made-up entry with a fixed time keeps the texts independent of when the program runs. The
  // first three texts are used as time, level and operation, in that order.
  const QStringList texts = AuditRowTexts(TLogEntry{0, 1700000000, 1, loUpload, {}, {}, {}, 0});
  details->lbTime->setText(texts[0]);
  details->lbLevel->setText(texts[1]);
  details->lbOperation->setText(texts[2]);
  // The details are put together here from the long folder and file names, so the box has to cope
  // with lines wider than usual.
  details->mmDetails->setPlainText(Translation::Translate("Source: ") + QStringLiteral("/home/someone/Documents/") +
                                   LongFileName() + u'\n' + Translation::Translate("Destination: ") + LongSafeFolder() +
                                   u'/' + LongFileName() + u'\n' + Translation::Translate("IP: ") +
                                   QStringLiteral("192.168.1.20"));
  details->show();
  return details;
}

std::unique_ptr<QWidget> About() {
  auto about = std::make_unique<TfmAbout>();
  about->SetSerial(QStringLiteral("0000060123456789"));
  about->show();
  return about;
}

// The numbers are page indexes of the wizards; the restore screens begin at 1. Makers are listed
// rather than windows, so building this list creates no window and no safe.
TScreens Screens() {
  return {
      {QStringLiteral("backup-welcome"), [] { return BackupOn(0); }},
      {QStringLiteral("backup-what"), [] { return BackupOn(1); }},
      {QStringLiteral("backup-destination"), [] { return BackupOn(2); }},
      {QStringLiteral("backup-passphrase"), [] { return BackupOn(3); }},
      {QStringLiteral("backup-summary"), [] { return BackupOn(4); }},
      {QStringLiteral("restore-source"), [] { return RestoreOn(1); }},
      {QStringLiteral("restore-what"), [] { return RestoreOn(2); }},
      {QStringLiteral("restore-where"), [] { return RestoreOn(3); }},
      {QStringLiteral("restore-summary"), [] { return RestoreOn(4); }},
      {QStringLiteral("audit-log"), AuditLog},
      {QStringLiteral("log-details"), LogDetails},
      {QStringLiteral("about"), About},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Screens is passed as a function, not called here, so making the list is left to
  // RunScreensProgram.
  return RunScreensProgram(argc, argv, {Screens, nullptr, [] { safe.reset(); }});
}
