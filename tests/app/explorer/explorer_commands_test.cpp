// The explorer's file commands over a real safe: New Folder, Delete, Extract, Find, File
// Monitor, Exit, Open and Secure View through the host, and Properties with the Secured mark.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/explorer/explorer_fixture.h"
#include "app/explorer/file_list_model.h"
#include "fileman/display_text.h"
#include "fileman/support/host_folder.h"
#include "fileman/ui/properties.h"
#include "ui/support/modal_driver.h"

namespace {

using namespace ExplorerTesting;
using FileManTesting::WriteFile;

// Each test triggers commands of the explorer over a small safe and then looks at the engine, the
// list and the questions asked. Dialogs are replaced by the explorer's callbacks or driven while
// they are open, and message boxes get answers queued beforehand.
class ExplorerCommandsTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    Engine().MakeDir(u"/Docs");
    WriteFile(Engine(), u"/Docs/one.txt", Bytes(1000, 1));
    WriteFile(Engine(), u"/Docs/two.txt", Bytes(1000, 2));
    Engine().MakeDir(u"/Docs/empty");
    // Hidden, yet the tests find it in the list and select it by name.
    WriteFile(Engine(), u"/plan.txt", Bytes(1536, 3), EFS::eaFile | EFS::eaHidden);
    Show();
  }

  void NewFolder(const QString& typed) {
    // The text is captured by value, because the callback stays in the explorer after this method
    // returns.
    explorer->AskFolderName = [typed] { return std::optional<QString>(typed); };
    explorer->acNewFolder->trigger();
  }
};

TEST_F(ExplorerCommandsTest, NewFolderTakesOnlyAName) {
  // The spaces around the name are cut off before the folder is made.
  NewFolder(QStringLiteral("  Reports  "));
  EXPECT_TRUE(Engine().Exists(u"/Reports"));
  EXPECT_TRUE(ShownNames().contains(QStringLiteral("Reports")));

  // Three refused names: one with nothing left after trimming, and one with each kind of path
  // separator.
  for (const char* typed : {"   ", "a/b", "c\\d"}) {
    answerer.Answer({DialogButton::OK});
    // Cleared in each pass, so the comparison sees the message for this name alone.
    answerer.ForgetAsked();
    NewFolder(QString::fromUtf8(typed));
    EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("Invalid Folder Name!")}) << typed;
  }
  // A refused "a/b" must not leave its first part behind as a folder either.
  EXPECT_FALSE(Engine().Exists(u"/a"));
  EXPECT_FALSE(Engine().Exists(u"/a/b"));
  EXPECT_FALSE(Engine().Exists(u"/c"));

  // An empty optional means cancelled: no message and no folder, unlike an empty name.
  explorer->AskFolderName = [] { return std::optional<QString>(); };  // cancelled
  explorer->acNewFolder->trigger();
  // Docs, plan.txt and the new Reports.
  EXPECT_EQ(ShownNames().size(), 3);
}

TEST_F(ExplorerCommandsTest, DeleteAsksAndRemovesTheSelection) {
  Select({QStringLiteral("plan.txt"), QStringLiteral("Docs")});
  answerer.Answer({DialogButton::Yes, DialogButton::Yes});  // the selection, then the full folder
  FocusList();
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_Delete, Qt::ShiftModifier);
  // One question for the selection and one for Docs, which is not empty.
  EXPECT_EQ(answerer.Asked().size(), 2u);
  EXPECT_FALSE(Engine().Exists(u"/plan.txt"));
  EXPECT_FALSE(Engine().Exists(u"/Docs"));
  EXPECT_TRUE(ShownNames().isEmpty());
}

TEST_F(ExplorerCommandsTest, ExtractCopiesOutAndACancelledPickerDoesNothing) {
  FileManTesting::THostFolder disk;
  Select({QStringLiteral("plan.txt")});
  // An empty path is how the picker reports that it was cancelled.
  explorer->PickExtractFolder = [] { return QString(); };
  explorer->acExtract->trigger();
  EXPECT_FALSE(std::filesystem::exists(disk / "plan.txt"));
  explorer->PickExtractFolder = [&] { return disk.Q(); };
  explorer->acExtract->trigger();
  EXPECT_EQ(FileManTesting::ReadHostFile(disk / "plan.txt"), Bytes(1536, 3));
}

TEST_F(ExplorerCommandsTest, HostCommandsGetTheRowAndTheFolder) {
  // Each callback adds a line, so a single comparison checks the calls, their order and their
  // arguments.
  QStringList calls;
  explorer->Host.SecureView = [&](const TFileManRecord& row, const QString& folder) {
    calls.append(QStringLiteral("view ") + folder + u' ' + row.Name);
  };
  explorer->Host.OpenOutside = [&](const TFileManRecord& row, const QString& folder) {
    calls.append(QStringLiteral("open ") + folder + u' ' + row.Name);
  };
  explorer->Host.ShowFind = [&](TFileMan& shown, const QString& folder) {
    // The host gets the explorer's own file manager, not a copy.
    EXPECT_EQ(&shown, fileMan.get());
    calls.append(QStringLiteral("find ") + folder);
  };
  explorer->Host.ShowFileMonitor = [&] { calls.append(QStringLiteral("monitor")); };
  explorer->Host.Exit = [&] { calls.append(QStringLiteral("exit")); };

  Select({QStringLiteral("plan.txt")});
  FocusList();
  // F3 asks for the secure view and Return for opening outside; both pass the row and the folder
  // it is in.
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_F3);
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_Return);
  explorer->acFind->trigger();
  explorer->acFileMonitor->trigger();
  explorer->acExit->trigger();
  Select({QStringLiteral("Docs")});
  explorer->acSecureView->trigger();  // nothing for a folder
  // The list ends with "exit", so the Secure View on the folder has added no call.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("view / plan.txt"), QStringLiteral("open / plan.txt"),
                                QStringLiteral("find /"), QStringLiteral("monitor"), QStringLiteral("exit")}));

  // A viewer that fails shows its error; the explorer carries on.
  explorer->Host.OpenOutside = [](const TFileManRecord&, const QString&) { throw EFS::EFException(u"Cannot open!"); };
  Select({QStringLiteral("plan.txt")});
  answerer.Answer({DialogButton::OK});
  explorer->acOpen->trigger();
  EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("Cannot open!")});
}

TEST_F(ExplorerCommandsTest, PropertiesOfAFolderCountItsContents) {
  Select({QStringLiteral("Docs")});
  // Registered before the key click, which does not return until the modal dialog is closed.
  WhenModalAppears<TfmProperties>([](TfmProperties& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Docs Properties"));
    // Docs holds the folder "empty" and two files of 1000 bytes each, hence 1 folder, 2 files and
    // a size of 2000.
    EXPECT_EQ(dialog.lbContains->text(), QStringLiteral("1 Folders, 2 Files"));
    EXPECT_EQ(dialog.lbSize->text(), FormatSize(2000));
    // Disabled even before any change is tried: the mark cannot be set on a folder here.
    EXPECT_FALSE(dialog.cbSecured->isEnabled());
    dialog.reject();
  });
  FocusList();
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(Engine().GetAttributes(u"/Docs") & EFS::eaSecured, 0);
}

TEST_F(ExplorerCommandsTest, SecuredMarkIsSetOnlyByTheAdminAtTheTimeOfOk) {
  // The level is the one in force when OK is pressed, and the attributes are those the file must
  // have afterwards.
  struct Case {
    const char* what;
    TAccessLevel levelAtOk;
    bool tick;
    uint16_t attributes;
  };
  const Case cases[] = {
      {"OK without a change", TAccessLevel::Admin, false, EFS::eaFile | EFS::eaHidden},
      {"Admin ticks Secured", TAccessLevel::Admin, true, EFS::eaFile | EFS::eaHidden | EFS::eaSecured},
      // The box was ticked while the level was Admin; by OK it is no longer.
      {"level changed before OK", TAccessLevel::Public, true, EFS::eaFile | EFS::eaHidden},
  };
  for (const Case& c : cases) {
    // Takes back the Secured mark of the case before, and the refresh makes the list read the
    // attributes again.
    Engine().SetAttributes(u"/plan.txt", EFS::eaFile | EFS::eaHidden);
    explorer->acRefresh->trigger();
    // Logged in again in each pass, as the box must be enabled at the start whatever level the
    // last case ended with.
    LogInAs(TAccessLevel::Admin);
    Select({QStringLiteral("plan.txt")});
    WhenModalShown<TfmProperties>([&](TfmProperties& dialog) {
      EXPECT_TRUE(dialog.cbSecured->isEnabled()) << c.what;
      dialog.cbSecured->setChecked(c.tick);
      // The level changes between the tick and OK, so an enabled box alone is not enough to set
      // the mark.
      LogInAs(c.levelAtOk);
      dialog.accept();
    });
    explorer->acProperties->trigger();
    EXPECT_EQ(Engine().GetAttributes(u"/plan.txt"), c.attributes) << c.what;
    // The row in the list must agree with the engine without another refresh.
    EXPECT_EQ(explorer->Model->Record(RowOf(QStringLiteral("plan.txt"))).Attributes, c.attributes) << c.what;
  }
}

}  // namespace
