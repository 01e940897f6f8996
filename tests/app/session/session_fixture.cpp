/*
 * Drives the real main window, wizard and log-in dialog from test code, and reads the results back
 * from the files on the disk. A test first makes a safe with ConfigureSafe, then gets a mounted
 * window from LogIn, works in it and ends with CloseWithYes. Modal dialogs block their caller, so
 * the code that fills them in and the answers to message boxes are registered before the call that
 * opens them. The readers of the key file and the container use no window and show what was really
 * written.
 */
#include "app/session/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include "engine/efexception.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "platform/wide_exception.h"
#include "ui/widgets/action_button.h"

namespace SessionTesting {

namespace {

// MountedFlagOnDisk reads this byte of the container file, so the offset must follow the engine's
// superblock layout.
constexpr qint64 kMountedFlagOffset = 91;

void Click(QAbstractButton* button) {
  // A check box or radio button reacts only on its mark and label, which can end well before the
  // middle of a wide widget. The click therefore lands near the left edge: at x = 8 for a width of
  // 300, at x = 5 for a width of 10.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(8, button->width() / 2), button->height() / 2));
}

}  // namespace

void SessionTest::SetUp() {
  WindowTest::SetUp();
  documents = data.path() + "/documents";
  QDir().mkpath(documents);
  qputenv("U3_DEVICE_DOCUMENT_PATH", documents.toUtf8());
}

void SessionTest::TearDown() {
  // The variable belongs to the whole process, so it is removed again before the next test.
  qunsetenv("U3_DEVICE_DOCUMENT_PATH");
  WindowTest::TearDown();
}

void SessionTest::FinishFirstRunWizard(TfmConfWiz& wizard, int sizeMB) {
  Click(wizard.cbAgree);
  wizard.edUsername->setText(kUser);
  const std::pair<QLineEdit*, QLineEdit*> pairs[] = {{wizard.edAdmin, wizard.edConfirmAdmin},
                                                     {wizard.edLevel1, wizard.edConfirm1},
                                                     {wizard.edLevel2, wizard.edConfirm2},
                                                     {wizard.edLevel3, wizard.edConfirm3}};
  // The order must match the pairs above: Admin, then levels 1 to 3 as Public, Private and Shred.
  const char* phrases[] = {kAdmin, kPublic, kPrivate, kShred};
  for (int level = 0; level < 4; ++level) {
    pairs[level].first->setText(phrases[level]);
    pairs[level].second->setText(phrases[level]);
  }
  // The limit of 10 clicks ends the loop when a page refuses to be left, so the test fails instead
  // of hanging.
  for (int guard = 0; wizard.pcWizard->currentWidget() != wizard.Page8 && guard < 10; ++guard) {
    Click(wizard.btNext);
  }
  ASSERT_EQ(wizard.pcWizard->currentWidget(), wizard.Page8) << "a page refused to be left";
  wizard.tbSize->setValue(sizeMB);
  Click(wizard.btNext);  // Finish
}

void SessionTest::ConfigureSafe(int sizeMB) {
  TfmMain main;
  main.StartsUpOnShow = false;
  WhenModalShown<TfmConfWiz>([sizeMB](TfmConfWiz& wizard) { FinishFirstRunWizard(wizard, sizeMB); });
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  main.ConfigureDevice();
  // Both answers must have been used; the record is then emptied so that a test sees only the
  // boxes it causes itself.
  answerer.ExpectScriptUsed();
  answerer.ForgetAsked();
}

std::unique_ptr<TfmMain> SessionTest::LogIn(const char* username, const char* passphrase) {
  auto main = std::make_unique<TfmMain>();
  main->StartsUpOnShow = false;
  WhenModalShown<TfmLogin>([username, passphrase](TfmLogin& login) {
    login.edUsername->setText(username);
    login.edPassword->setText(passphrase);
    login.btOK->click();
  });
  LastError.clear();
  // The two exception types are caught separately and both end as text in LastError, with null as
  // the result. A false return without an exception is reported as a test failure instead.
  try {
    EXPECT_TRUE(main->LoginAndMount());
  } catch (const EWideException& e) {
    LastError = QString::fromStdU16String(e.Message);
    return nullptr;
  } catch (const EFS::EFException& e) {
    LastError = QString::fromStdU16String(e.Message);
    return nullptr;
  }
  main->show();
  return main;
}

void SessionTest::CloseWithYes(TfmMain& main) {
  answerer.Answer({DialogButton::Yes});
  main.close();
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(main.FileMan->Mounted);
}

void SessionTest::PutFile(TfmMain& main, const WideString& path) {
  EFS::TEFilesystem& engine = *main.FileMan->Filesystem;
  const uint64_t handle = engine.Open(path, 0x7E0, 1, EFS::odCreateNew, EFS::eaFile, 0);
  uint64_t written = 0;
  engine.Write(handle, "data", 4, written);
  engine.Close(handle);
}

QStringList SessionTest::ListedNames(TfmMain& main) {
  main.FileMan->RefreshList();
  QStringList names;
  for (const TFileManRecord& record : main.FileMan->Items) names << record.Name;
  // Sorted, so that tests can compare the names whatever order the listing has.
  names.sort();
  return names;
}

QByteArray SessionTest::Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Xdr::TStringList SessionTest::KeyEntries() {
  TKeySafe keySafe;
  keySafe.KeyFilePath = TfmMain::GetKeyFileName().toStdU16String();
  Xdr::TStringList entries;
  // The entries are loaded without a user name or passphrase, just as they stand in the file.
  keySafe.Load(entries);
  return entries;
}

int SessionTest::MountedFlagOnDisk() {
  const QByteArray head = Contents(TfmMain::GetContainerFileName()).left(4096);
  // A missing file, or one of 91 bytes or fewer, gives -1 and so cannot be taken for a cleared
  // flag of 0.
  return head.size() > kMountedFlagOffset ? head[kMountedFlagOffset] : -1;
}

TAccessLevel SessionTest::LevelOf(const char* username, const char* passphrase) {
  TKeySafe keySafe;
  keySafe.KeyFilePath = TfmMain::GetKeyFileName().toStdU16String();
  keySafe.SetUsername(ToSecureBytes(username));
  keySafe.SetPassphrase(ToSecureBytes(passphrase));
  TKeyACL acl;
  // Credentials that match no entry become Undefined; other exceptions pass through to the test.
  // The level is meaningful only after Authenticate has succeeded.
  try {
    keySafe.Authenticate(acl);
  } catch (const TKeySafe::AuthErr&) {
    return TAccessLevel::Undefined;
  }
  return keySafe.Level;
}

}  // namespace SessionTesting
