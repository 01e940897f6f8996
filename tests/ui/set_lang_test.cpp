/*
 * Drives the language dialog as a user would and checks its entries, its selection and the code it
 * returns. The current language and the locale folder belong to Translation and are shared by all
 * dialogs, so a test sets them before it creates the dialog, or calls Retranslate afterwards. Rows
 * are compared as "name=code" pairs and chosen by real mouse clicks. The fixture remembers the
 * locale folder and puts it back after each test.
 */
#include "ui/set_lang.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/core/translation.h"
#include "ui/language_list.h"
#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

namespace {

class SetLangTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    defaultFolder_ = Translation::LocaleDirectory();
  }
  void TearDown() override {
    // Restored even after a failed ASSERT, as TearDown still runs then. The next test would
    // otherwise look for languages in a deleted temporary folder.
    Translation::SetLocaleDirectory(defaultFolder_);
    WindowTest::TearDown();
  }

  static QStringList Entries(const TfmSetLang& dialog) {
    QStringList entries;
    for (int i = 0; i < dialog.lbLanguages->count(); ++i) {
      const QListWidgetItem* item = dialog.lbLanguages->item(i);
      // The code is kept in the item's UserRole, separate from the visible name, so rows with
      // equal names can still be told apart.
      entries << item->text() + QStringLiteral("=") + item->data(Qt::UserRole).toString();
    }
    return entries;
  }

  static void Select(TfmSetLang& dialog, int row) {
    const QRect place = dialog.lbLanguages->visualItemRect(dialog.lbLanguages->item(row));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(dialog.lbLanguages->viewport(), Qt::LeftButton, {}, place.center());
  }

  QString defaultFolder_;
};

TEST_F(SetLangTest, OffersTheInstalledLanguagesSortedByName) {
  TfmSetLang dialog;
  EXPECT_TRUE(LanguageList().UseInstalled());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set language"));
  EXPECT_EQ(dialog.lbSelect->text(), QStringLiteral("Select your preferred language"));
  // Sorted by name, not by code, which would put "de" before "en".
  EXPECT_EQ(Entries(dialog), (QStringList{"English=en", "German=de"}));
}

TEST_F(SetLangTest, SelectsTheCurrentLanguageWhenShown) {
  // No entry has the code de_AT, so the selection has to fall back to the plain language "de".
  Translation::UseLanguage(QStringLiteral("de_AT"));
  TfmSetLang dialog;
  dialog.show();
  EXPECT_EQ(dialog.SelectedCode(), QStringLiteral("de"));
  EXPECT_TRUE(dialog.btOK->isEnabled());
}

TEST_F(SetLangTest, AllowsNoOkWhileNothingIsSelected) {
  // A language without an entry leaves the list with no selected row.
  Translation::UseLanguage(QStringLiteral("xx"));
  TfmSetLang dialog;
  dialog.show();
  EXPECT_EQ(dialog.SelectedCode(), QString());
  EXPECT_FALSE(dialog.btOK->isEnabled());
  // Return must not get past the disabled OK button. The dialog staying visible is the real proof,
  // since result() is Rejected from the start.
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  Select(dialog, 1);
  EXPECT_TRUE(dialog.btOK->isEnabled());
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedCode(), QStringLiteral("de"));
}

TEST_F(SetLangTest, KeepsTheCodeOfEachEntryWhenNamesAreAlike) {
  QTemporaryDir folder;
  for (const char* code : {"qq", "zz"}) {
    const QString target = folder.filePath(QString::fromLatin1(code) + QStringLiteral("/LC_MESSAGES"));
    ASSERT_TRUE(QDir().mkpath(target));
    // Opening for writing creates an empty catalogue, which is enough for the folder to be listed
    // but provides no name. Both therefore show as "<unknown>".
    QFile catalogue(target + QStringLiteral("/default.mo"));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
  }
  Translation::SetLocaleDirectory(folder.path());
  TfmSetLang dialog;
  dialog.show();
  EXPECT_EQ(Entries(dialog), (QStringList{"<unknown>=qq", "<unknown>=zz", "English=en"}));
  // Row 1 is the second of the two equal names. Looking up the code by name would find "qq"
  // instead.
  Select(dialog, 1);
  EXPECT_EQ(dialog.SelectedCode(), QStringLiteral("zz"));
}

TEST_F(SetLangTest, SwitchesAnOpenDialogToGermanAndBack) {
  TfmSetLang dialog;
  dialog.show();
  ASSERT_EQ(dialog.SelectedCode(), QStringLiteral("en"));

  Translation::UseLanguage(QStringLiteral("de"));
  // The translated names sort differently: English moves from row 0 to row 1 as "Englisch". The
  // selection therefore has to follow the code, not the row number.
  dialog.Retranslate();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sprache einstellen"));
  EXPECT_EQ(dialog.lbSelect->text(), QStringLiteral("Wählen Sie Ihre bevorzugte Sprache"));
  EXPECT_EQ(dialog.btOK->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(Entries(dialog), (QStringList{"Deutsch=de", "Englisch=en"}));
  EXPECT_EQ(dialog.SelectedCode(), QStringLiteral("en"));  // the choice survives the switch

  Translation::UseLanguage(QStringLiteral("en"));
  dialog.Retranslate();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set language"));
  EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(Entries(dialog), (QStringList{"English=en", "German=de"}));
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SetLangTest, ShownModallyGivesTheChosenCode) {
  TfmSetLang dialog;
  // Has to be set up before exec, which does not return until the dialog is closed. The function
  // runs while the dialog is open and closes it with Return.
  WhenModalShown<TfmSetLang>([](TfmSetLang& shown) {
    EXPECT_EQ(shown.SelectedCode(), QStringLiteral("en"));
    Select(shown, 1);
    QTest::keyClick(&shown, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectedCode(), QStringLiteral("de"));
}

TEST_F(SetLangTest, CancelClosesWithoutAChoice) {
  TfmSetLang dialog;
  dialog.show();
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  // The row of the current language can still be selected here, so it is this result, not
  // SelectedCode, that tells a caller nothing was chosen.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
