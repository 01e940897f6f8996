/*
 * Drives the log-in dialog with simulated mouse and key input and checks what it shows, asks and
 * returns. Message boxes do not appear: the fixture's answerer supplies the button prepared for
 * them and records each request. OK closes the dialog only when both fields are filled, while
 * cancelling skips that check. The key store receives the fields as Windows-1252 bytes.
 */
#include "keystore/ui/login.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "ui/core/translation.h"
#include "ui/support/window_test.h"

namespace {

using LoginTest = WindowTest;

SecureBytes Bytes(std::initializer_list<uint8_t> bytes) { return SecureBytes(bytes); }

TEST_F(LoginTest, ShowsEmptyFieldsWithThePassphraseAsAsterisks) {
  TfmLogin dialog;
  // Text set before show must be gone afterwards, so a dialog that is shown again does not reveal
  // earlier input.
  dialog.edUsername->setText(QStringLiteral("left over"));
  dialog.edPassword->setText(QStringLiteral("left over"));
  dialog.show();
  EXPECT_EQ(dialog.edUsername->text(), QString());
  EXPECT_EQ(dialog.edPassword->text(), QString());
  EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
  // The widget is passed along because a style may answer this hint differently for each widget.
  EXPECT_EQ(dialog.edPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.edPassword),
            '*');
  EXPECT_EQ(dialog.edUsername->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(dialog.btOK->isDefault());
}

TEST_F(LoginTest, OkAsksForTheUsernameFirstThenThePassphrase) {
  TfmLogin dialog;
  dialog.show();

  // The answer has to be ready before the click, which runs the check and its message box before
  // it returns.
  answerer.Answer({DialogButton::OK});
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"The Username cannot be empty"});
  EXPECT_TRUE(dialog.isVisible());

  // Clears the record, so the next comparison sees just the box of the second attempt.
  answerer.ForgetAsked();
  QTest::keyClicks(dialog.edUsername, QStringLiteral("alice"));
  answerer.Answer({DialogButton::OK});
  QTest::keyClick(dialog.edUsername, Qt::Key_Return);  // the default button
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"The Passphrase cannot be empty"});
  EXPECT_TRUE(dialog.isVisible());

  const MessageBoxRequest& box = answerer.Asked().front();
  EXPECT_EQ(box.type, DialogType::Information);
  EXPECT_EQ(box.buttons, DialogButtons(DialogButton::OK));
  EXPECT_EQ(box.helpContext, 0);

  answerer.ForgetAsked();
  QTest::keyClicks(dialog.edPassword, QStringLiteral("secret"));
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  // With both fields filled, OK asks nothing and accepts.
  EXPECT_TRUE(answerer.Asked().empty());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginTest, CancelClosesWithoutCheckingTheFields) {
  TfmLogin dialog;
  dialog.show();
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.show();
  // Escape must act like the Cancel button, again with both fields empty and no message.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginTest, FieldsHoldTheAnsiTextTheKeyStoreReceives) {
  TfmLogin dialog;
  dialog.show();
  // Windows-1252 holds ë and €; the Greek letter and the emoji (a surrogate pair) become '?'.
  dialog.edUsername->insert(QStringLiteral("Zoë€"));
  // Six UTF-16 units become five characters: Ω turns into one '?', and so does the surrogate pair
  // as a whole.
  dialog.edPassword->insert(QStringLiteral("aΩb\U0001F600c"));
  EXPECT_EQ(dialog.edUsername->text(), QStringLiteral("Zoë€"));
  EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("a?b?c"));
  // The bytes match the visible text one to one, so the user sees any replacement before logging
  // in.
  EXPECT_EQ(dialog.Username(), Bytes({'Z', 'o', 0xEB, 0x80}));
  EXPECT_EQ(dialog.Passphrase(), Bytes({'a', '?', 'b', '?', 'c'}));
}

TEST_F(LoginTest, SpeaksGerman) {
  // The language is chosen before the dialog is built, so its labels are created in German; the
  // message box text must follow too.
  Translation::UseLanguage(QStringLiteral("de"));
  TfmLogin dialog;
  dialog.show();
  EXPECT_EQ(dialog.lbUsername->text(), QStringLiteral("Benutzername:"));
  EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("Abbrechen"));
  answerer.Answer({DialogButton::OK});
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Der Benutzername darf nicht leer sein"});
}

}  // namespace
