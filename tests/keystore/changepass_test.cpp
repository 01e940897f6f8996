/*
 * Drives the dialog for changing credentials through its real widgets: a test shows it, fills the
 * five edits, clicks a button, then compares the boxes asked and the state the dialog is left in.
 * PressOk is the usual path. It queues the answers before the click, because the boxes come up
 * while the click is being handled. The dialog has to be shown before it is filled, since showing
 * it empties the edits. The last test opens no dialog and looks up one key store message through
 * the installed translator.
 */
#include "keystore/ui/changepass.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "keystore/translate.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/support/window_test.h"

namespace {

// Both refusals are compared with the whole text of a box, line break included, so a changed word
// in the dialog's message has to be changed here too.
const QString kUsernameNotStorable = QStringLiteral(
    "The Username contains characters that cannot be used!\nPlease use only the letters, digits and symbols of "
    "the Western European character set (Windows-1252).");
const QString kPassphraseNotStorable = QStringLiteral(
    "The Passphrase contains characters that cannot be used!\nPlease use only the letters, digits and symbols of "
    "the Western European character set (Windows-1252).");

// The cases fill this by position, so the order of the members is part of every test row: {"bob",
// "old", "bob", "new", "newer"} puts "newer" in the confirmation. An empty {} leaves all five
// strings empty.
struct Fields {
  QString oldUsername, oldPassword, newUsername, newPassword, confirmation;
};

class ChangePassTest : public WindowTest {
 protected:
  // Fills the fields of the shown dialog and presses OK, answering every box; returns the texts asked.
  QStringList PressOk(TfmChangePass& dialog, const Fields& fields, int boxes) {
    dialog.edOldUsername->setText(fields.oldUsername);
    dialog.edOldPassword->setText(fields.oldPassword);
    dialog.edNewUsername->setText(fields.newUsername);
    dialog.edNewPassword->setText(fields.newPassword);
    dialog.edConfirmation->setText(fields.confirmation);
    // One answer for each box the caller expects; with 0 none is queued.
    for (int i = 0; i < boxes; ++i) {
      answerer.Answer({DialogButton::OK});
    }
    // Drops the texts of earlier presses, so the returned list belongs to this click alone.
    // ClosesWithOkOnceEveryCheckPasses relies on it: its first press asks a box, and its second
    // must return an empty list.
    answerer.ForgetAsked();
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    return answerer.AskedTexts();
  }
};

TEST_F(ChangePassTest, ShowsFiveEmptyFieldsWithPassphrasesAsAsterisks) {
  TfmChangePass dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Credentials"));
  // Text put in before the dialog is shown must be gone afterwards, so old input cannot reappear
  // when a dialog is shown.
  dialog.edOldUsername->setText(QStringLiteral("left over"));
  dialog.edConfirmation->setText(QStringLiteral("left over"));
  dialog.show();
  for (QLineEdit* edit : {dialog.edOldUsername, dialog.edOldPassword, dialog.edNewUsername, dialog.edNewPassword,
                          dialog.edConfirmation}) {
    EXPECT_EQ(edit->text(), QString());
  }
  for (QLineEdit* edit : {dialog.edOldPassword, dialog.edNewPassword, dialog.edConfirmation}) {
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // QLineEdit has no getter for its mask character. The style is asked instead, with the edit
    // passed along so that a style set for this widget counts.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), '*');
  }
  EXPECT_EQ(dialog.edOldUsername->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(dialog.edNewUsername->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(dialog.btOK->isDefault());
}

// A failing check does not stop the later ones: each adds its own box, and the whole list is
// compared, so order and number both count.
TEST_F(ChangePassTest, OkShowsABoxForEveryFailingCheckInOrder) {
  struct Case {
    const char* name;
    Fields fields;
    QStringList expected;
  };
  // With all fields empty the confirmation equals the new passphrase ("" and ""), which leaves
  // four boxes and no mismatch. The last row puts a Greek letter in both old fields and expects no
  // box, as only the new credentials must fit the code page.
  const Case cases[] = {
      {"all empty: the confirmation check passes",
       {},
       {"Please enter the Old Username", "Please enter the Old Passphrase", "The New Username cannot be empty!",
        "The New Passphrase cannot be empty!"}},
      {"old passphrase missing, confirmation differs",
       {"bob", "", "bob", "new", "newer"},
       {"Please enter the Old Passphrase", "The New Passphrases do not match!"}},
      {"confirmation differs only in letter case",
       {"bob", "old", "bob", "Secret", "secret"},
       {"The New Passphrases do not match!"}},
      {"new user name outside the code page", {"bob", "old", "Боб", "new", "new"}, {kUsernameNotStorable}},
      {"new passphrase outside the code page",
       {"bob", "old", "bob", "pass\u03A9", "pass\u03A9"},
       {kPassphraseNotStorable}},
      {"old credentials are not checked here", {"b\u03A9b", "\u03A9", "bob", "new", "new"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfmChangePass dialog;
    dialog.show();
    EXPECT_EQ(PressOk(dialog, c.fields, c.expected.size()), c.expected);
    // A single box is enough to keep the dialog open; with none it closes.
    EXPECT_EQ(dialog.isVisible(), !c.expected.isEmpty());
    for (const MessageBoxRequest& box : answerer.Asked()) {
      EXPECT_EQ(box.type, DialogType::Information);
      EXPECT_EQ(box.buttons, DialogButtons(DialogButton::OK));
      EXPECT_EQ(box.helpContext, 0);
    }
  }
}

// Uses one dialog for both presses: a refusal over "newer" must leave it usable, so that
// correcting the confirmation to "new" closes it with Accepted.
TEST_F(ChangePassTest, ClosesWithOkOnceEveryCheckPasses) {
  TfmChangePass dialog;
  dialog.show();
  PressOk(dialog, {"bob", "old", "bob", "new", "newer"}, 1);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_TRUE(PressOk(dialog, {"bob", "old", "bob", "new", "new"}, 0).isEmpty());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.edNewPassword->text(), QStringLiteral("new"));  // for the caller to read
}

TEST_F(ChangePassTest, CancelAndTheCloseBoxCloseWithoutChecks) {
  TfmChangePass dialog;
  dialog.show();
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.show();
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ChangePassTest, HelpKeyOpensItsTopic) {
  QList<int> asked;
  // SetHelpHandler returns the handler it replaces, which is put back after the key press.
  const HelpHandler previous = SetHelpHandler([&](int context) { asked << context; });
  TfmChangePass dialog;
  dialog.show();
  dialog.activateWindow();
  // A window becomes active asynchronously, so the test waits for that before it sends the key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(dialog.edOldUsername, Qt::Key_F1);
  SetHelpHandler(previous);
  EXPECT_EQ(asked, QList<int>{5001});
}

TEST_F(ChangePassTest, RefusesUnstorableSecretsInGerman) {
  Translation::UseLanguage(QStringLiteral("de"));
  TfmChangePass dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zugangsdaten ändern"));
  // The Greek letter has no place in Windows-1252. Both copies are equal, so the confirmation
  // passes and this is the one box.
  EXPECT_EQ(PressOk(dialog, {"bob", "old", "bob", "\u03A9", "\u03A9"}, 1),
            QStringList{"Die Passphrase enthält Zeichen, die nicht verwendet werden können!\nBitte verwenden Sie nur "
                        "Buchstaben, Ziffern und Symbole des westeuropäischen Zeichensatzes (Windows-1252)."});
}

}  // namespace

namespace {

TEST_F(ChangePassTest, TheRefusalOnAnIncompleteKeyFileIsTranslated) {
  // The program installs this lookup when its file manager is made.
  SetKeyStoreTranslator([](const char* msgid) { return Translation::Translate(msgid).toStdU16String(); });
  Translation::UseLanguage(QStringLiteral("de"));
  EXPECT_EQ(
      TranslateKeyStoreText("The key file is incomplete!\nThe Credentials cannot be changed until the safe is set up "
                            "anew."),
      u"Die Schlüsseldatei ist unvollständig!\nDie Zugangsdaten können erst geändert werden, wenn der Safe neu "
      u"eingerichtet ist.");
  SetKeyStoreTranslator(nullptr);
}

}  // namespace
