/*
 * Covers what the wizard's pages refuse when they are left, and which refusal wins when several
 * apply. A test fills the edits, walks to a page with the fixture's helpers, then leaves it
 * through Leave, which reports the box text and whether the current page changed. A refused page
 * stays active after its one box. Next and Back run the same checks, each page looking at its own
 * edits, while the passphrase pages also compare theirs with those of the other pages.
 */
#include "keystore/confwiz_fixture.h"
#include "ui/core/translation.h"

namespace {

const QString kUsernameNotStorable = QStringLiteral(
    "The Username contains characters that cannot be used!\nPlease use only the letters, digits and symbols of "
    "the Western European character set (Windows-1252).");
const QString kPassphraseNotStorable = QStringLiteral(
    "The Passphrase contains characters that cannot be used!\nPlease use only the letters, digits and symbols of "
    "the Western European character set (Windows-1252).");

class ConfWizChecksTest : public ConfWizTest {
 protected:
  // Leaves the active page with the button; returns the box shown, or nothing, and whether the page changed.
  std::pair<QString, bool> Leave(TfmConfWiz& wizard, QAbstractButton* button, bool expectBox) {
    // The answer is queued before the click, since the box comes up while the click is handled.
    if (expectBox) {
      answerer.Answer({DialogButton::OK});
    }
    answerer.ForgetAsked();
    QWidget* before = Active(wizard);
    Click(button);
    const QStringList asked = answerer.AskedTexts();
    // A page stops at its first failing check, so two boxes from one click would be an error even
    // where the first text is right.
    EXPECT_LE(asked.size(), 1);
    // value(0) gives an empty string when no box was asked, which is why a case with the message
    // "" means that the page lets go silently.
    return {asked.value(0), Active(wizard) != before};
  }
};

TEST_F(ConfWizChecksTest, UsernamePage) {
  struct Case {
    QString username;
    QString message;
  };
  // The limit is inclusive: 256 characters pass and 257 are refused. The ë of "Zoë" exists in
  // Windows-1252, the Greek letters do not.
  const Case cases[] = {
      {"", "The Username cannot be empty!"},
      {QString(256, u'u'), ""},
      {QString(257, u'u'), "The Username cannot contain more than 256 characters!"},
      {"Zoë", ""},
      {"Ζωή", kUsernameNotStorable},
  };
  for (const Case& c : cases) {
    // Cut to 20 characters, so that the long names do not flood a failure message.
    SCOPED_TRACE(c.username.left(20).toStdString());
    TfmConfWiz wizard;
    FillCredentials(wizard);
    // Replaces the valid name from FillCredentials. Setting it before the wizard is shown works
    // because showing keeps the edits' text.
    wizard.edUsername->setText(c.username);
    ShowFirstRun(wizard);
    Click(wizard.btNext);
    ASSERT_EQ(Active(wizard), wizard.Page2);
    const auto [box, moved] = Leave(wizard, wizard.btNext, !c.message.isEmpty());
    EXPECT_EQ(box, c.message);
    EXPECT_EQ(moved, c.message.isEmpty());
    if (!moved) {
      EXPECT_EQ(Active(wizard), wizard.Page2);
      EXPECT_EQ(answerer.Asked().front().type, DialogType::Information);
      EXPECT_EQ(answerer.Asked().front().buttons, DialogButtons(DialogButton::OK));
      EXPECT_EQ(answerer.Asked().front().helpContext, 0);
    }
  }
}

// Several rows break two rules at once to fix the order of the checks. 257 characters with the
// confirmation "x" report the length, so length comes before confirmation. A Greek letter with an
// empty confirmation reports the confirmation, so that comes before the code page.
TEST_F(ConfWizChecksTest, PassphrasePagesInOrderOfTheirChecks) {
  struct Case {
    const char* name;
    int page;  // 3 to 6
    QString passphrase;
    QString confirmation;
    QString message;
  };
  const QString longest(256, u'p');
  // The "level N phrase" texts are those of FillCredentials: level 0 is the Admin page's, level 2
  // the Private page's. The Admin row therefore collides with a page not yet visited, the Shred
  // row with one already passed.
  const Case cases[] = {
      {"admin empty", 3, "", "", "The Administrator Passphrase cannot be empty!"},
      {"public empty", 4, "", "", "The Public Passphrase cannot be empty!"},
      {"private empty", 5, "", "", "The Private Passphrase cannot be empty!"},
      {"shred empty", 6, "", "", "The Shred Passphrase cannot be empty!"},
      {"256 characters pass", 3, longest, longest, ""},
      {"too long comes before the confirmation", 4, longest + "p", "x",
       "The Passphrase cannot contain more than 256 characters!"},
      {"confirmation differs in case", 5, "Secret", "secret", "The Passphrase confirmation has failed!"},
      {"outside the code page", 6, "\u03A9mega", "\u03A9mega", kPassphraseNotStorable},
      {"confirmation before the code page", 3, "\u03A9", "", "The Passphrase confirmation has failed!"},
      {"admin equal to private", 3, "level 2 phrase", "level 2 phrase", "The Passphrases must be different!"},
      {"shred equal to admin", 6, "level 0 phrase", "level 0 phrase", "The Passphrases must be different!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfmConfWiz wizard;
    FillCredentials(wizard);
    QWidget* const pages[] = {wizard.Page3, wizard.Page4, wizard.Page5, wizard.Page6};
    ShowFirstRun(wizard);
    // Walks there with the valid texts and puts in the case's own only on arrival. Set earlier, a
    // passphrase equal to the Admin one would already be refused on page 3.
    NextTo(wizard, pages[c.page - 3]);
    QLineEdit* const passphrases[] = {wizard.edAdmin, wizard.edLevel1, wizard.edLevel2, wizard.edLevel3};
    QLineEdit* const confirmations[] = {wizard.edConfirmAdmin, wizard.edConfirm1, wizard.edConfirm2, wizard.edConfirm3};
    // Pages are numbered from 3 and the arrays from 0: page 5 gives index 2, which is Page5 with
    // edLevel2 and edConfirm2.
    passphrases[c.page - 3]->setText(c.passphrase);
    confirmations[c.page - 3]->setText(c.confirmation);
    const auto [box, moved] = Leave(wizard, wizard.btNext, !c.message.isEmpty());
    EXPECT_EQ(box, c.message);
    EXPECT_EQ(moved, c.message.isEmpty());
  }
}

// Only the user name is filled, so the Admin page is reached with an empty passphrase and Back is
// refused just as Next would be.
TEST_F(ConfWizChecksTest, BackChecksThePageBeingLeft) {
  TfmConfWiz wizard;
  wizard.edUsername->setText(QStringLiteral("alice"));
  ShowFirstRun(wizard);
  NextTo(wizard, wizard.Page3);
  const auto [box, moved] = Leave(wizard, wizard.btBack, true);
  EXPECT_EQ(box, QStringLiteral("The Administrator Passphrase cannot be empty!"));
  EXPECT_FALSE(moved);
  EXPECT_EQ(Active(wizard), wizard.Page3);

  // Back from the user name page checks it as well.
  wizard.edAdmin->setText(QStringLiteral("admin"));
  wizard.edConfirmAdmin->setText(QStringLiteral("admin"));
  // Passes although the other three passphrases are still empty. It must succeed, as the next step
  // needs the user name page to be active.
  ASSERT_TRUE(Leave(wizard, wizard.btBack, false).second);
  wizard.edUsername->clear();
  EXPECT_EQ(Leave(wizard, wizard.btBack, true).first, QStringLiteral("The Username cannot be empty!"));
  EXPECT_EQ(Active(wizard), wizard.Page2);
}

// The Admin page compared "same" with an empty Public edit and let go. The clash arises only when
// the Public edit is filled, so that page's own check has to find it.
TEST_F(ConfWizChecksTest, PublicEqualToAdminIsRefusedWhenLeavingThePublicPage) {
  TfmConfWiz wizard;
  wizard.edUsername->setText(QStringLiteral("alice"));
  wizard.edAdmin->setText(QStringLiteral("same"));
  wizard.edConfirmAdmin->setText(QStringLiteral("same"));
  ShowFirstRun(wizard);
  NextTo(wizard, wizard.Page4);  // the Admin page passed while the Public edit was empty
  wizard.edLevel1->setText(QStringLiteral("same"));
  wizard.edConfirm1->setText(QStringLiteral("same"));
  const auto [box, moved] = Leave(wizard, wizard.btNext, true);
  EXPECT_EQ(box, QStringLiteral("The Passphrases must be different!"));
  EXPECT_FALSE(moved);
}

// The user name and Admin passphrase are emptied on the last page, yet Back goes from page 8 to 7
// and on to 6 without a box: a page does not check the edits of others for being empty.
TEST_F(ConfWizChecksTest, PagesWithoutChecksAlwaysLetGo) {
  TfmConfWiz wizard;
  FillCredentials(wizard);
  ShowFirstRun(wizard);
  NextTo(wizard, wizard.Page8);
  wizard.edUsername->clear();
  wizard.edAdmin->clear();
  Click(wizard.btBack);
  EXPECT_EQ(Active(wizard), wizard.Page7);
  Click(wizard.btBack);
  EXPECT_EQ(Active(wizard), wizard.Page6);
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(ConfWizChecksTest, RefusesUnstorableSecretsInGerman) {
  Translation::UseLanguage(QStringLiteral("de"));
  TfmConfWiz wizard;
  FillCredentials(wizard);
  wizard.edUsername->setText(QStringLiteral("Ζωή"));
  ShowFirstRun(wizard);
  // Leaves the licence page; the click inside Leave is the one that meets the user name check.
  Click(wizard.btNext);
  EXPECT_EQ(Leave(wizard, wizard.btNext, true).first,
            QStringLiteral("Der Benutzername enthält Zeichen, die nicht verwendet werden können!\nBitte verwenden "
                           "Sie nur Buchstaben, Ziffern und Symbole des westeuropäischen Zeichensatzes "
                           "(Windows-1252)."));
}

}  // namespace
