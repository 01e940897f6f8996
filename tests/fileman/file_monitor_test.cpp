// The Open command and the file monitor over a real safe, real clear copies and a fake desktop
// opener: the copy that is made, written back, shredded and deleted, the desktop's recent files,
// the boxes on the way, and the items that keep the program from closing.
#include "fileman/ui/file_monitor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <optional>

#include "fileman/leftover_copies.h"
#include "fileman/support/fake_opener.h"
#include "fileman/support/window_safe_fixture.h"
#include "fileman/ui/open_outside.h"
#include "fileman/ui/temp_choice.h"
#include "platform/private_folder.h"
#include "platform/raii.h"
#include "ui/core/translation.h"
#include "ui/support/modal_driver.h"

namespace {

using namespace FileManTesting;

// The same size and seed give the same bytes again, so a test can rebuild the expected content
// instead of keeping it. Another seed stands for an edited version.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed) { return FileManTesting::Pattern(size, seed); }

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Looks at the path itself and not at a link's target. The mask keeps the set-id and sticky bits
// too, so a comparison with 0600 also rules those out. If lstat fails, the test is marked as
// failed and the mode reads 0.
mode_t ModeOf(const QString& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(Local(path).c_str(), &status), 0) << path.toStdString();
  return status.st_mode & 07777;
}

// QFileInfo::exists follows links and is false for a dangling one; the second check counts that as
// existing too, so a leftover link cannot pass for a deleted copy.
bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// Sets an environment variable for the fixture's life and gives the old value back.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const std::string& value) : name_(name) {
    // Filled only if the variable was set, so that an unset variable is later removed again and
    // not left behind as an empty one.
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    qputenv(name, QByteArray::fromStdString(value));
  }
  ~TScopedVariable() {
    if (saved_)
      qputenv(name_, *saved_);
    else
      qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the fixture passes string
  // literals.
  const char* name_;
  std::optional<QByteArray> saved_;
};

const char kOtherBookmark[] =
    "  <bookmark href=\"file:///home/someone/report.odt\" added=\"2024-01-01T10:00:00Z\">\n"
    "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/pdf\"/>"
    "</metadata></info>\n  </bookmark>\n";

// Runs the Open command and the monitor against temporary folders that stand for the desktop's
// runtime and data folders and the USB device. Answers to message boxes are queued before the
// action that raises them, because the boxes appear while that action is still running.
class FileMonitorTest : public WindowSafeTest {
 protected:
  void SetUp() override {
    WindowSafeTest::SetUp();
    folders.Usb = device_.Q("Kelvane/temp");
    // The members are constructed before SetUp runs, so XDG_RUNTIME_DIR already names runtime_
    // here. A missing private folder becomes an empty string, which the assertion below turns into
    // a stop before the test body.
    folders.Pc = QString::fromStdString(Platform::PrivateTempFolder().value_or(""));
    ASSERT_FALSE(folders.Pc.isEmpty());
  }

  // The row of the current folder of the safe with the name.
  TFileManRecord Row(const QString& name) {
    std::vector<TFileManRecord> rows;
    // Only the engine's current folder is listed, so a test with a file in a subfolder must call
    // ChangeDir first. A name that is not found fails the test and gives an empty record.
    fileMan->ListFolder(QString::fromStdU16String(Engine().GetCurrentDir()), rows);
    for (const TFileManRecord& row : rows) {
      if (row.Name == name) return row;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }

  // Opens the file through the Open command, answering the place question with the button.
  void Open(const QString& name, QPushButton* TfmTempChoice::*button) {
    // The click is arranged first, since OpenFileOutside does not return while the place question
    // is open. The button comes as a pointer to member and is looked up in the dialog that is
    // actually shown.
    WhenModalShown<TfmTempChoice>(
        [button](TfmTempChoice& dialog) { QTest::mouseClick(dialog.*button, Qt::LeftButton); });
    OpenFileOutside(Row(name), *fileMan, choice, monitor, folders);
  }

  // The desktop's recent files with a bookmark of the path, beside one of another file.
  void NoteInRecentFiles(const QStringList& paths) {
    QByteArray list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
        "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
        "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n";
    list += kOtherBookmark;
    for (const QString& path : paths) {
      // The address is encoded the same way as in InRecentFiles, which looks for exactly these
      // bytes.
      list += "  <bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded() + "\" added=\"2024-01-01T10:00:00Z\">\n";
      list +=
          "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type "
          "type=\"text/plain\"/></metadata></info>\n";
      list += "  </bookmark>\n";
    }
    list += "</xbel>";
    QFile file(RecentFiles());
    // A fatal assertion in a helper leaves only the helper; the calling test goes on, already
    // marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list);
  }

  QString RecentFiles() const { return data_.Q("recently-used.xbel"); }
  // Searches the raw text of the list without parsing it, so the path is found wherever it stands.
  // A list that cannot be opened fails the test.
  bool InRecentFiles(const QString& path) {
    QFile file(RecentFiles());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().contains(QUrl::fromLocalFile(path).toEncoded());
  }

  // A second name of the copy's data, which outlives the copy's own name: what the shredder
  // leaves of the data shows there.
  std::string Witness(const QString& copy) {
    // A hard link needs both names on one file system, so device_ and the folder of the copy must
    // share one. It has to be made before the copy is shredded, and only once per test, as link
    // refuses an existing name.
    const std::string witness = device_ / "witness";
    EXPECT_EQ(::link(Local(copy).c_str(), witness.c_str()), 0);
    return witness;
  }

  QString StatusOfRow(int row) { return monitor.FileView->topLevelItem(row)->text(2); }

  // The order of these members matters: the folders come before the variables that hold their
  // paths. On destruction the variables get their old values back while the folders still exist.
  THostFolder runtime_;
  THostFolder data_;
  THostFolder device_;
  TScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path()};
  TScopedVariable dataVariable_{"XDG_DATA_HOME", data_.Path()};
  TFakeOpener opener;
  TTemporaryFolders folders;
  TfmTempChoice choice;
  TfmFileMon monitor;
};

TEST_F(FileMonitorTest, SecuredFileIsRefusedBeforeAnyQuestion) {
  WriteFile(Engine(), u"/secret.txt", Bytes(100, 1), EFS::eaFile | EFS::eaSecured);
  answerer.Answer({DialogButton::OK});
  // Called directly and not through Open, because the place question must not appear for a Secured
  // file. The single queued answer is for the refusal box.
  OpenFileOutside(Row(QStringLiteral("secret.txt")), *fileMan, choice, monitor, folders);
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList{"This document is Secured and cannot be opened using an external application!"});
  // The refusal comes before anything has an effect: no copy in either place, no row in the
  // monitor and no audit record.
  EXPECT_TRUE(FindLeftoverClearCopies({folders.Usb, folders.Pc}).isEmpty());
  EXPECT_TRUE(monitor.Items.empty());
  EXPECT_FALSE(monitor.isVisible());
  EXPECT_TRUE(AuditRecords().empty());
}

TEST_F(FileMonitorTest, OpenMakesAnOwnerOnlyCopyAndHandsItToTheDesktop) {
  Engine().MakeDir(u"/Private");
  const std::vector<uint8_t> content = Bytes(10000, 2);
  WriteFile(Engine(), u"/Private/notes.txt", content);
  // Makes the file visible to Row, and the monitored item takes its Folder from here.
  fileMan->ChangeDir(QStringLiteral("/Private"));

  Open(QStringLiteral("notes.txt"), &TfmTempChoice::btPC);
  ASSERT_EQ(monitor.Items.size(), 1u);
  const TMonitoredItem& item = monitor.Items.front();
  const QString copy = item.TemporaryPath;
  EXPECT_EQ(QFileInfo(copy).path(), folders.Pc);
  // The name is a number, possibly negative, then an underscore and the file's own name, such as
  // 77_notes.txt or -77_notes.txt. The number tells copies of one file apart, and the extension is
  // kept.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?[0-9]+_notes\\.txt$")).match(QFileInfo(copy).fileName()).hasMatch())
      << copy.toStdString();
  EXPECT_EQ(ModeOf(copy), 0600u);
  // The folder is closed to other users as well, so even the names of the copies stay hidden from
  // them.
  EXPECT_EQ(ModeOf(folders.Pc), 0700u);
  EXPECT_EQ(ReadHostFile(Local(copy)), content);
  EXPECT_EQ(opener.OpenedFiles(1), QStringList{copy});
  // Opening is recorded from the safe to the disk; writing back is later recorded the other way
  // round.
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{{loOpen, u"/Private/notes.txt", copy.toStdU16String()}}));

  EXPECT_EQ(item.Name, QStringLiteral("notes.txt"));
  EXPECT_EQ(item.Folder, QStringLiteral("/Private"));
  EXPECT_EQ(item.State, TMonitoredState::Editing);
  EXPECT_EQ(choice.Choice, TfmTempChoice::kStoreOnPc);
  EXPECT_TRUE(monitor.isVisible());
  EXPECT_TRUE(monitor.HasEditingItems());
  ASSERT_EQ(monitor.FileView->topLevelItemCount(), 1);
  EXPECT_EQ(monitor.FileView->topLevelItem(0)->text(0), QStringLiteral("notes.txt"));
  EXPECT_EQ(monitor.FileView->topLevelItem(0)->text(1), copy);
  EXPECT_EQ(StatusOfRow(0), QStringLiteral("Editing"));
  EXPECT_TRUE(monitor.FileView->topLevelItem(0)->isSelected());
}

TEST_F(FileMonitorTest, SaveChangesWritesBackShredsDeletesAndForgetsTheRecentEntry) {
  WriteFile(Engine(), u"/plan.txt", Bytes(5000, 3));
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btUSB);
  ASSERT_EQ(monitor.Items.size(), 1u);
  const QString copy = monitor.Items.front().TemporaryPath;
  EXPECT_EQ(QFileInfo(copy).path(), folders.Usb);
  EXPECT_EQ(ModeOf(folders.Usb), 0700u);
  const std::vector<uint8_t> edited = Bytes(6000, 4);
  // Plays the part of the outside program saving its work into the copy.
  WriteHostFile(Local(copy), edited);
  // Taken after the edit, so it surely names the data that the shredder will meet.
  const std::string witness = Witness(copy);
  NoteInRecentFiles({copy});

  // The question is modal and opens inside the click, so its answer must be waiting already.
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList{"Do you want to finish Editing of " + QFileInfo(copy).fileName() +
                        "?\n(Please close the external application used to edit the File before you continue.)"});
  EXPECT_EQ(ReadSafeFile(u"/plan.txt"), edited) << "a file of the root goes back to \"/\" + name";
  EXPECT_FALSE(Exists(copy));
  const std::vector<uint8_t> left = ReadHostFile(witness);
  // The 6000 edited bytes take two blocks of 4096, so the shredded data ends at 8192.
  EXPECT_EQ(left.size(), 8192u) << "overwritten in whole blocks";
  // Only the first 6000 bytes are compared; with all 8192 the lengths alone would make the vectors
  // differ.
  EXPECT_NE(std::vector<uint8_t>(left.begin(), left.begin() + 6000), edited);
  EXPECT_FALSE(InRecentFiles(copy));
  // The list itself must still be there: only the copy's entry is taken out, the file is not
  // deleted.
  EXPECT_TRUE(QFile(RecentFiles()).open(QIODevice::ReadOnly));
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Finished);
  EXPECT_EQ(StatusOfRow(0), QStringLiteral("Finished"));
  EXPECT_FALSE(monitor.isVisible()) << "nothing is edited any more";
  EXPECT_EQ(AuditRecords().back(), (TAuditRecord{loUpdate, copy.toStdU16String(), u"/plan.txt"}));
}

TEST_F(FileMonitorTest, CancelEditingLeavesTheSafeAsItWasAndShredsTheCopy) {
  Engine().MakeDir(u"/Private");
  const std::vector<uint8_t> content = Bytes(3000, 5);
  WriteFile(Engine(), u"/Private/notes.txt", content);
  fileMan->ChangeDir(QStringLiteral("/Private"));
  Open(QStringLiteral("notes.txt"), &TfmTempChoice::btPC);
  const QString copy = monitor.Items.front().TemporaryPath;
  // A change that must be lost: the safe keeps the content with seed 5, not this one.
  WriteHostFile(Local(copy), Bytes(3000, 6));
  const std::string witness = Witness(copy);
  NoteInRecentFiles({copy});

  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList{"Do you want to Cancel Editing of " + QFileInfo(copy).fileName() +
                        "?\n(Please close the external application used to edit the File before you continue.)"});
  EXPECT_EQ(ReadSafeFile(u"/Private/notes.txt"), content);
  EXPECT_FALSE(Exists(copy));
  EXPECT_NE(ReadHostFile(witness), Bytes(3000, 6));
  EXPECT_FALSE(InRecentFiles(copy));
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Cancelled);
  EXPECT_FALSE(monitor.HasEditingItems());
  EXPECT_EQ(AuditRecords().size(), 1u) << "only the Open record";
}

TEST_F(FileMonitorTest, FailingOpenerLeavesNoCopy) {
  WriteFile(Engine(), u"/plan.txt", Bytes(5000, 7));
  opener.Break();
  answerer.Answer({DialogButton::OK});
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Could not launch the external application.\nPlease check it's properly "
                                               "installed and configured."});
  // Hidden entries are listed too, so a leftover under a dotted name would also be noticed.
  EXPECT_TRUE(QDir(folders.Pc).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(monitor.Items.empty());
  EXPECT_FALSE(monitor.HasEditingItems());
}

TEST_F(FileMonitorTest, FileThatDoesNotFitGoesToTheOtherPlaceOnlyWhenTheUserAgrees) {
  // 64 KiB cannot hold the 200000 bytes of the file, so the copy fails for lack of space. Mounting
  // needs rights that not every machine gives, hence the skip.
  const TSmallDisk usbDisk(64 * 1024);
  if (!usbDisk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  folders.Usb = usbDisk.Folder().Q("Kelvane/temp");
  WriteFile(Engine(), u"/big.bin", Bytes(200000, 15));
  const QString usbQuestion = QStringLiteral(
      "There's not enough free space on the USB.\nWould you like to store the temporary clear file on the PC?");

  answerer.Answer({DialogButton::No});
  Open(QStringLiteral("big.bin"), &TfmTempChoice::btUSB);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{usbQuestion});
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_EQ(answerer.Asked()[0].buttons, DialogButton::Yes | DialogButton::No);
  // A No ends the command without trying the other place, and the choice stays on the USB that the
  // user clicked.
  EXPECT_TRUE(monitor.Items.empty());
  EXPECT_FALSE(monitor.isVisible());
  EXPECT_EQ(choice.Choice, TfmTempChoice::kStoreOnUsb);

  // Empties the list of boxes already asked, so that the checks below see only those of the next
  // opening.
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::Yes});
  Open(QStringLiteral("big.bin"), &TfmTempChoice::btUSB);
  ASSERT_EQ(monitor.Items.size(), 1u);
  EXPECT_EQ(QFileInfo(monitor.Items.front().TemporaryPath).path(), folders.Pc);
  EXPECT_EQ(choice.Choice, TfmTempChoice::kStoreOnPc) << "the place taken over is remembered";

  // Neither place has room.
  const TSmallDisk pcDisk(64 * 1024);
  // Asserted and not skipped, because the first mount has already shown that the right is there.
  ASSERT_TRUE(pcDisk.Mounted());
  folders.Pc = pcDisk.Folder().Q("kelvane");
  answerer.ForgetAsked();
  // Yes accepts the move to the USB, which is full as well; OK closes the box that then ends the
  // operation.
  answerer.Answer({DialogButton::Yes, DialogButton::OK});
  Open(QStringLiteral("big.bin"), &TfmTempChoice::btPC);
  EXPECT_EQ(
      answerer.AskedTexts(),
      (QStringList{"There's not enough free space on the PC.\nWould you like to store the temporary clear file on "
                   "the USB?",
                   "There's not enough space on the destination media.\nOperation is aborted!"}));
  // The one item is the copy from the second opening. It lies in the earlier PC folder, which
  // folders.Pc no longer names, so the search below covers only the two small disks and must find
  // nothing.
  EXPECT_EQ(monitor.Items.size(), 1u);
  EXPECT_TRUE(FindLeftoverClearCopies({folders.Usb, folders.Pc}).isEmpty());
}

TEST_F(FileMonitorTest, CopyStillHeldByAProgramIsNotWrittenBack) {
  const std::vector<uint8_t> content = Bytes(2000, 8);
  WriteFile(Engine(), u"/plan.txt", content);
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  const QString copy = monitor.Items.front().TemporaryPath;
  WriteHostFile(Local(copy), Bytes(2000, 9));
  {
    // An open descriptor is enough to count as in use, even for reading and without a lock. It
    // closes at the end of the block, which lets the second attempt through.
    const TSysHandleRAII editor(::open(Local(copy).c_str(), O_RDONLY));
    answerer.Answer({DialogButton::Yes, DialogButton::OK});
    QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
    // Fatal, because the next line reads the second text and would run past the end of a shorter
    // list.
    ASSERT_EQ(answerer.AskedTexts().size(), 2);
    EXPECT_EQ(answerer.AskedTexts()[1],
              "Couldn't Open File " + copy + "\nPlease close all the applications using this File and try again.");
    EXPECT_EQ(ReadSafeFile(u"/plan.txt"), content);
    // The item stays Editing and the copy stays in place, so the user can close the program and
    // press the same button again.
    EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Editing);
    EXPECT_TRUE(Exists(copy));
  }
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
  EXPECT_EQ(ReadSafeFile(u"/plan.txt"), Bytes(2000, 9));
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Finished);
}

TEST_F(FileMonitorTest, CopyThatCannotBeShreddedStaysInSightAndKeepsTheProgramOpen) {
  const std::vector<uint8_t> content = Bytes(2000, 10);
  WriteFile(Engine(), u"/plan.txt", content);
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  const QString copy = monitor.Items.front().TemporaryPath;
  {
    const TSysHandleRAII locker(::open(Local(copy).c_str(), O_RDONLY));
    // A flock belongs to the open file description, so it also blocks another open of the file
    // within this same process.
    ASSERT_EQ(::flock(locker.Handle(), LOCK_EX), 0);
    answerer.Answer({DialogButton::Yes, DialogButton::OK});
    QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
    ASSERT_EQ(answerer.AskedTexts().size(), 2);
    EXPECT_EQ(answerer.AskedTexts()[1],
              "Error while shredding temporary clear File " + copy + "\nUnable to open the File!");
    // Cancelling has ended the editing, but the clear copy is still on the disk. The state
    // therefore still counts for HasEditingItems, which keeps the window up.
    EXPECT_EQ(monitor.Items.front().State, TMonitoredState::NotCleanedUp);
    EXPECT_EQ(StatusOfRow(0), QStringLiteral("Not cleaned up"));
    EXPECT_EQ(ReadHostFile(Local(copy)), content) << "a copy that was not shredded is not deleted either";
    EXPECT_TRUE(monitor.HasEditingItems());
    EXPECT_TRUE(monitor.isVisible());

    answerer.ForgetAsked();
    // Save changes does nothing in this state: it asks no question, and unlike on a Cancelled row
    // it does not close the window either.
    QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
    EXPECT_TRUE(answerer.Asked().empty()) << "there is nothing left to write back";
    EXPECT_TRUE(monitor.isVisible());
  }
  // The lock went with the block above, so a second Cancel editing repeats the shredding and this
  // time ends the item.
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Cancelled);
  EXPECT_FALSE(monitor.HasEditingItems());
  EXPECT_FALSE(monitor.isVisible());
}

// An editor that keeps the copy open for reading and takes no lock, as most do: Cancel editing
// must not shred the copy under it, or its next save would write a clear copy nobody tracks.
TEST_F(FileMonitorTest, CancelEditingLeavesACopyAnotherProgramHoldsOpen) {
  const std::vector<uint8_t> content = Bytes(2000, 11);
  WriteFile(Engine(), u"/plan.txt", content);
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  const QString copy = monitor.Items.front().TemporaryPath;
  {
    const THeldByOtherProcess editor(Local(copy));
    // Without this check a holder that failed to start would let the cancel succeed, and the test
    // would fail with a misleading message.
    ASSERT_TRUE(editor.Held());
    answerer.Answer({DialogButton::Yes, DialogButton::OK});
    QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
    ASSERT_EQ(answerer.AskedTexts().size(), 2);
    EXPECT_EQ(answerer.AskedTexts()[1],
              "Error while shredding temporary clear File " + copy + "\nUnable to open the File!");
    EXPECT_EQ(monitor.Items.front().State, TMonitoredState::NotCleanedUp);
    // The content is untouched, so the check for other users comes before the first overwriting
    // pass.
    EXPECT_EQ(ReadHostFile(Local(copy)), content);
  }
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  EXPECT_FALSE(Exists(copy));
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Cancelled);
}

TEST_F(FileMonitorTest, RememberedPlaceOnlyAsksWhetherToOpenAndEachOpeningHasItsOwnCopy) {
  WriteFile(Engine(), u"/plan.txt", Bytes(100, 11));
  // Open only clicks a button; here the box must be ticked before the click that closes the
  // dialog.
  WhenModalShown<TfmTempChoice>([](TfmTempChoice& dialog) {
    dialog.cbDontAsk->setChecked(true);
    QTest::mouseClick(dialog.btPC, Qt::LeftButton);
  });
  OpenFileOutside(Row(QStringLiteral("plan.txt")), *fileMan, choice, monitor, folders);
  EXPECT_TRUE(choice.DontAskAgain);

  // The second opening is accepted and the third declined, so with the first one there are two
  // items in the end.
  answerer.Answer({DialogButton::Yes, DialogButton::No});
  OpenFileOutside(Row(QStringLiteral("plan.txt")), *fileMan, choice, monitor, folders);
  OpenFileOutside(Row(QStringLiteral("plan.txt")), *fileMan, choice, monitor, folders);
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList(2, QStringLiteral("Do you want to open plan.txt using the associated external application?")));
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Confirmation);

  ASSERT_EQ(monitor.Items.size(), 2u);
  // New items go to the front, so index 0 is the latest opening, while the opener lists its files
  // in the order they were opened.
  const QString newer = monitor.Items[0].TemporaryPath;
  const QString older = monitor.Items[1].TemporaryPath;
  EXPECT_NE(newer, older);
  EXPECT_EQ(QFileInfo(newer).path(), folders.Pc);
  EXPECT_EQ(opener.OpenedFiles(2), (QStringList{older, newer}));
  EXPECT_TRUE(monitor.FileView->topLevelItem(0)->isSelected());
}

TEST_F(FileMonitorTest, ButtonsWithoutASelectionOrOnAnEndedRow) {
  WriteFile(Engine(), u"/plan.txt", Bytes(100, 12));
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  // A fresh item is selected by itself, so the selection has to be cleared to reach the box. The
  // item is still being edited, which is why both buttons ask for a file.
  monitor.FileView->clearSelection();
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  EXPECT_EQ(answerer.AskedTexts(), QStringList(2, QStringLiteral("Please select a File!")));

  // Making the row current also selects it, and the buttons act on the selected row.
  monitor.FileView->setCurrentItem(monitor.FileView->topLevelItem(0));
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  ASSERT_EQ(monitor.Items.front().State, TMonitoredState::Cancelled);

  // Nothing is edited: an ended row does nothing on Cancel editing, and Save changes closes.
  answerer.ForgetAsked();
  // The window closed itself when its last edited item ended, so it is shown again for each
  // further check.
  monitor.show();
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);
  EXPECT_TRUE(monitor.isVisible());
  QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
  EXPECT_FALSE(monitor.isVisible());
  monitor.show();
  monitor.FileView->clearSelection();
  // With nothing edited, a missing selection brings no box: Save changes simply closes the window.
  QTest::mouseClick(monitor.btFinish, Qt::LeftButton);
  EXPECT_FALSE(monitor.isVisible());
  EXPECT_TRUE(answerer.Asked().empty());
  EXPECT_EQ(monitor.Items.front().State, TMonitoredState::Cancelled);
}

TEST_F(FileMonitorTest, ClosingProgramTakesEndedCopiesOutOfTheRecentFiles) {
  WriteFile(Engine(), u"/a.txt", Bytes(100, 13));
  WriteFile(Engine(), u"/b.txt", Bytes(100, 14));
  Open(QStringLiteral("a.txt"), &TfmTempChoice::btPC);
  Open(QStringLiteral("b.txt"), &TfmTempChoice::btPC);
  // The newest item comes first, so index 0 is b.txt, still edited, and index 1 is a.txt, which is
  // cancelled below.
  const QString editedCopy = monitor.Items[0].TemporaryPath;
  const QString endedCopy = monitor.Items[1].TemporaryPath;
  monitor.FileView->setCurrentItem(monitor.FileView->topLevelItem(1));
  answerer.Answer({DialogButton::Yes});
  QTest::mouseClick(monitor.btCancel, Qt::LeftButton);

  // The outside program notes its file once more as it closes.
  NoteInRecentFiles({endedCopy, editedCopy});
  monitor.RemoveClosedShortcuts();
  EXPECT_FALSE(InRecentFiles(endedCopy));
  // A copy still being edited keeps its entry; only ended items are taken out.
  EXPECT_TRUE(InRecentFiles(editedCopy));
  EXPECT_TRUE(QFile(RecentFiles()).open(QIODevice::ReadOnly));

  // Drops every item whatever its state, including b.txt, which is still Editing, so nothing holds
  // the program open afterwards.
  monitor.ClearItems();
  EXPECT_TRUE(monitor.Items.empty());
  EXPECT_EQ(monitor.FileView->topLevelItemCount(), 0);
  EXPECT_FALSE(monitor.HasEditingItems());
}

TEST_F(FileMonitorTest, ShowsItsTextsInTheChosenLanguage) {
  WriteFile(Engine(), u"/plan.txt", Bytes(100, 16));
  Open(QStringLiteral("plan.txt"), &TfmTempChoice::btPC);
  Translation::UseLanguage(QStringLiteral("de"));
  // The window was filled in the earlier language and takes over the new one here, including the
  // status of rows already in the list. File names are data and stay as they are.
  monitor.Retranslate();
  EXPECT_EQ(monitor.windowTitle(), QStringLiteral("Dateimonitor"));
  EXPECT_EQ(monitor.FileView->headerItem()->text(1), QStringLiteral("Temporärer Speicherort"));
  EXPECT_EQ(StatusOfRow(0), QStringLiteral("In Bearbeitung"));
  EXPECT_EQ(monitor.btFinish->text(), QStringLiteral("Änderungen speichern"));
  EXPECT_EQ(monitor.FileView->topLevelItem(0)->text(0), QStringLiteral("plan.txt"));
}

}  // namespace
