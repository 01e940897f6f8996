// The properties dialog over a real safe: what it shows of a file and of a folder, the counts of
// a folder's contents, and who may change the Secured mark.
#include "fileman/ui/properties.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "fileman/display_text.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"
#include "fileman/ui/elided_label.h"
#include "ui/core/translation.h"

namespace {

using namespace FileManTesting;

class PropertiesTest : public WindowSafeTest {
 protected:
  // Built along with the fixture, before a test's own body runs. A test that needs another
  // language, or a fresh dialog for each case, makes its own TfmProperties instead.
  TfmProperties dialog;
};

TEST_F(PropertiesTest, FolderShowsWhatItHoldsAtAnyDepth) {
  Engine().MakeDir(u"/Reports");
  WriteFile(Engine(), u"/Reports/a.txt", Pattern(1000, 1));
  Engine().MakeDir(u"/Reports/empty");
  Engine().MakeDir(u"/Reports/deeper");
  // Both files are 1000 bytes but lie at different depths. The contents come to two folders, empty
  // and deeper, with Reports itself not counted, and to two files of 2000 bytes together.
  WriteFile(Engine(), u"/Reports/deeper/b.bin", Pattern(1000, 2));

  // The Admin may change the mark on a file, so with this level the disabled Secured box checked
  // below can only come from the item being a folder.
  LogInAs(TAccessLevel::Admin);
  dialog.ShowItem(*fileMan, Row(QStringLiteral("/"), QStringLiteral("Reports")), QStringLiteral("/"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reports Properties"));
  EXPECT_EQ(dialog.edFilename->text(), QStringLiteral("Reports"));
  EXPECT_FALSE(dialog.edFilename->isEnabled());
  EXPECT_EQ(dialog.lbType->text(), QStringLiteral("File Folder"));
  EXPECT_EQ(dialog.lbLocation->text(), QStringLiteral("/"));
  EXPECT_EQ(dialog.lbContains->text(), QStringLiteral("2 Folders, 2 Files"));
  EXPECT_EQ(dialog.lbSize->text(), FormatSize(2000));
  EXPECT_EQ(dialog.HelpContext(), 4001);
  EXPECT_FALSE(dialog.cbSecured->isEnabled()) << "a folder is never Secured";
}

TEST_F(PropertiesTest, FileShowsItsSizeTimesAndAttributeBits) {
  Engine().MakeDir(u"/Private");
  // The last argument holds the creation, access and modification times in that order. The
  // dialog's created and modified labels are checked against the first and the third.
  WriteFile(Engine(), u"/Private/plan.txt", Pattern(1536, 3), EFS::eaFile | EFS::eaHidden | EFS::eaArchive,
            {1000000000, 1000000100, 1200000000});
  const TFileManRecord row = Row(QStringLiteral("/Private"), QStringLiteral("plan.txt"));
  dialog.ShowItem(*fileMan, row, QStringLiteral("/Private"));

  // A file has no contents to count, so the label is empty rather than showing zeros.
  EXPECT_EQ(dialog.lbContains->text(), QString());
  EXPECT_EQ(dialog.lbSize->text(), FormatSize(1536));
  EXPECT_EQ(dialog.lbType->text(), row.TypeName);
  EXPECT_EQ(dialog.lbCreated->text(), FormatTime(1000000000));
  EXPECT_EQ(dialog.lbModified->text(), FormatTime(1200000000));
  EXPECT_EQ(dialog.HelpContext(), 3001);
  EXPECT_FALSE(dialog.image->pixmap().isNull());
  EXPECT_TRUE(dialog.cbHidden->isChecked());
  EXPECT_TRUE(dialog.cbArchived->isChecked());
  EXPECT_FALSE(dialog.cbReadOnly->isChecked());
  EXPECT_FALSE(dialog.cbSystem->isChecked());
  EXPECT_FALSE(dialog.cbSecured->isChecked());
  // These four boxes only display the attributes. The Secured box is left out of the loop because
  // its enabled state depends on the access level, which the next test covers.
  for (QCheckBox* box : {dialog.cbReadOnly, dialog.cbHidden, dialog.cbArchived, dialog.cbSystem}) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }
}

TEST_F(PropertiesTest, OnlyTheAdminMayChangeTheSecuredMarkOfAFile) {
  WriteFile(Engine(), u"/f.txt", Pattern(10, 4));
  Engine().MakeDir(u"/d");
  struct Case {
    TAccessLevel level;
    const char* name;
    bool enabled;
  };
  const Case cases[] = {
      {TAccessLevel::Admin, "f.txt", true},   {TAccessLevel::Admin, "d", false},
      {TAccessLevel::Public, "f.txt", false}, {TAccessLevel::Private, "f.txt", false},
      {TAccessLevel::Shred, "f.txt", false},
  };
  for (const Case& c : cases) {
    LogInAs(c.level);
    // A new dialog for each case, so that the enabled state left by one level cannot pass for the
    // result of the next.
    TfmProperties properties;
    properties.ShowItem(*fileMan, Row(QStringLiteral("/"), QString::fromUtf8(c.name)), QStringLiteral("/"));
    EXPECT_EQ(properties.cbSecured->isEnabled(), c.enabled) << AccessLevelName(c.level) << " " << c.name;
  }
}

TEST_F(PropertiesTest, TickingSecuredKeepsEveryOtherBit) {
  // 0x0100 goes in as a bare bit beside the named attributes. The result must carry it through
  // unchanged, which a word rebuilt from the check boxes alone might not.
  const uint16_t word = EFS::eaFile | EFS::eaHidden | EFS::eaReadOnly | 0x0100;
  WriteFile(Engine(), u"/f.txt", Pattern(10, 5), word);
  LogInAs(TAccessLevel::Admin);
  dialog.ShowItem(*fileMan, Row(QStringLiteral("/"), QStringLiteral("f.txt")), QStringLiteral("/"));
  // The old word is the starting point and the boxes are laid over it, so untouched boxes give
  // back the same word.
  EXPECT_EQ(dialog.AttributesFromChecks(word), word) << "nothing changed, nothing to write";
  dialog.cbSecured->setChecked(true);
  EXPECT_EQ(dialog.AttributesFromChecks(word), word | EFS::eaSecured);
}

TEST_F(PropertiesTest, CountFailureIsShownAndThePartialCountStays) {
  // The record is filled by hand for a folder that was never made in the safe, so counting its
  // contents has to fail.
  TFileManRecord gone;
  gone.Name = QStringLiteral("gone");
  gone.Attributes = EFS::eaDirectory;
  // The answer is queued before ShowItem, because the message comes up while that call is still
  // running.
  answerer.Answer({DialogButton::OK});
  dialog.ShowItem(*fileMan, gone, QStringLiteral("/"));
  // An ASSERT, since the next lines index the first question and must not run on an empty list.
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_FALSE(answerer.Asked()[0].text.isEmpty());
  EXPECT_EQ(dialog.lbContains->text(), QStringLiteral("0 Folders, 0 Files"));
}

TEST_F(PropertiesTest, ShowsItsTextsInGerman) {
  Engine().MakeDir(u"/d");
  // The language is switched before the dialog is built. The fixture's own dialog already exists
  // by now, so this test uses a second one.
  Translation::UseLanguage(QStringLiteral("de"));
  TfmProperties properties;
  properties.ShowItem(*fileMan, Row(QStringLiteral("/"), QStringLiteral("d")), QStringLiteral("/"));
  EXPECT_EQ(properties.windowTitle(), QStringLiteral("Eigenschaften von d"));
  EXPECT_EQ(properties.lbContains->text(), QStringLiteral("0 Ordner, 0 Dateien"));
  EXPECT_EQ(properties.cbSecured->text(), QStringLiteral("Gesichert"));
}

}  // namespace
