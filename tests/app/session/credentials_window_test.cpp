// The change of credentials from the main window: the user path at Public and after a Shred
// log-in, and the Admin path, which asks for the current log-in first and shows no passphrase.
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "keystore/ui/changepass.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/widgets/action_button.h"

namespace SessionTesting {
namespace {

// Each test builds a fresh safe, logs in at one level and drives miChangePassClick() through
// scripted dialogs. The outcome is checked from two sides: KeyEntries() shows which key file
// entries differ from a snapshot, and LevelOf() shows which level a log-in now yields. The click
// returns only after its modal dialogs are done, so the dialog script and the answers for the
// boxes have to be in place before it.
class CredentialsWindowTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ConfigureSafe(MinimumSafeMegabytes());
  }

  // Checks both directions: the named entry must differ and the other three must be equal. A name
  // outside "0" to "3", such as "none", demands that all four are equal. The results of Find are
  // dereferenced directly, so both lists must hold all four entries.
  static void ExpectUnchangedBut(const Xdr::TStringList& before, const Xdr::TStringList& after, const char* changed) {
    for (const char* name : {"0", "1", "2", "3"}) {
      // With changed = "1", entry "1" has false on the right, so equal contents fail the test;
      // entry "0" has true there, so differing contents fail it.
      EXPECT_EQ(*before.Find(name) == *after.Find(name), std::string(name) != changed) << "entry " << name;
    }
  }

  // Only arms the script for the next TfmChangePass, so it must be called before the click that
  // opens the dialog. The pointers are captured by value because the script runs after this
  // function has returned; the strings behind them must live until then.
  static void ChangeOwn(const char* oldPassphrase, const char* newPassphrase) {
    WhenModalShown<TfmChangePass>([=](TfmChangePass& dialog) {
      dialog.edOldUsername->setText(kUser);
      dialog.edOldPassword->setText(oldPassphrase);
      dialog.edNewUsername->setText(kUser);
      dialog.edNewPassword->setText(newPassphrase);
      dialog.edConfirmation->setText(newPassphrase);
      dialog.btOK->click();
    });
  }
};

TEST_F(CredentialsWindowTest, APublicUserChangesOnlyThePublicEntry) {
  auto main = LogIn(kUser, kPublic);
  ASSERT_TRUE(main);
  const Xdr::TStringList before = KeyEntries();
  ChangeOwn(kPublic, "new public phrase");
  answerer.Answer({DialogButton::OK});
  main->miChangePassClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Credentials have been successfully updated!"});
  ExpectUnchangedBut(before, KeyEntries(), "1");
  // The old passphrase must open no level at all, which shows that the entry was replaced and not
  // added to.
  EXPECT_EQ(LevelOf(kUser, kPublic), TAccessLevel::Undefined);
  EXPECT_EQ(LevelOf(kUser, "new public phrase"), TAccessLevel::Public);
  EXPECT_TRUE(main->FileMan->Mounted);

  // A mistyped old passphrase: the error box, nothing written.
  const Xdr::TStringList now = KeyEntries();
  // kPublic stopped being valid with the change above, so here it plays the mistyped old
  // passphrase.
  ChangeOwn(kPublic, "third phrase");
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::OK});
  main->miChangePassClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Authentication has failed!"});
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Error);
  ExpectUnchangedBut(now, KeyEntries(), "none");
  CloseWithYes(*main);
}

// The Shred log-in itself swaps entries "2" and "3", so the passphrase typed as kShred now belongs
// to entry "2", the Private one. The snapshot is taken after the log-in and therefore already
// contains the swap; the only difference left to find is the change itself.
TEST_F(CredentialsWindowTest, AfterAShredLogInTheChangeRewritesThePrivateEntry) {
  auto main = LogIn(kUser, kShred);
  ASSERT_TRUE(main);
  const Xdr::TStringList before = KeyEntries();
  ChangeOwn(kShred, "fresh phrase");
  answerer.Answer({DialogButton::OK});
  main->miChangePassClick();
  ExpectUnchangedBut(before, KeyEntries(), "2");
  EXPECT_EQ(LevelOf(kUser, "fresh phrase"), TAccessLevel::Private);
  EXPECT_EQ(LevelOf(kUser, kPrivate), TAccessLevel::Shred);
  CloseWithYes(*main);
}

TEST_F(CredentialsWindowTest, TheAdminGivesTheCurrentLogInFirstAndSeesNoPassphrase) {
  auto main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main);
  const Xdr::TStringList before = KeyEntries();
  WhenModalShown<TfmLogin>([](TfmLogin& login) {
    login.edUsername->setText(kUser);
    login.edPassword->setText("wrong");
    login.btOK->click();
  });
  answerer.Answer({DialogButton::OK});
  main->miChangePassClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Authentication has failed!"});
  ExpectUnchangedBut(before, KeyEntries(), "none");

  // The wizard's script is armed inside the log-in's script, after OK, so that it waits for the
  // dialog that follows an accepted log-in. The failed attempt above arms no wizard script.
  WhenModalShown<TfmLogin>([this](TfmLogin& login) {
    login.edUsername->setText(kUser);
    login.edPassword->setText(kAdmin);
    login.btOK->click();
    WhenModalShown<TfmConfWiz>([](TfmConfWiz& wizard) {
      EXPECT_EQ(wizard.pcWizard->currentWidget(), wizard.Page2);
      EXPECT_EQ(wizard.edUsername->text(), kUser);
      // The fields are checked for being empty and then left so. Only the user name changes, and
      // the LevelOf checks at the end show that an empty page keeps its old passphrase.
      for (QLineEdit* edit : {wizard.edAdmin, wizard.edConfirmAdmin, wizard.edLevel1, wizard.edConfirm1,
                              wizard.edLevel2, wizard.edConfirm2, wizard.edLevel3, wizard.edConfirm3}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
      }
      wizard.edUsername->setText("carol");
      // The guard stops after ten clicks, so a page that refuses to be left ends in the assertion
      // below instead of an endless loop.
      for (int guard = 0; wizard.pcWizard->currentWidget() != wizard.Page7 && guard < 10; ++guard) {
        QTest::mouseClick(wizard.btNext, Qt::LeftButton);
      }
      ASSERT_EQ(wizard.pcWizard->currentWidget(), wizard.Page7) << "an empty page refused to be left";
      QTest::mouseClick(wizard.btNext, Qt::LeftButton);  // Finish
    });
  });
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::OK});
  main->miChangePassClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Credentials have been successfully updated!"});
  EXPECT_EQ(LevelOf("carol", kAdmin), TAccessLevel::Admin);
  EXPECT_EQ(LevelOf("carol", kPublic), TAccessLevel::Public);
  EXPECT_EQ(LevelOf("carol", kPrivate), TAccessLevel::Private);
  EXPECT_EQ(LevelOf("carol", kShred), TAccessLevel::Shred);
  // The right passphrase under the old name must fail, since the new name replaces the old one in
  // the log-in.
  EXPECT_EQ(LevelOf(kUser, kAdmin), TAccessLevel::Undefined);
  CloseWithYes(*main);
}

}  // namespace
}  // namespace SessionTesting
