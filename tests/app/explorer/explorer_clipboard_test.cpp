// The explorer's clipboard and drag and drop over a real safe: Copy, Cut and Paste of safe
// paths, the desktop's file lists pasted and dropped, and files dragged out as virtual files.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/explorer/explorer_fixture.h"
#include "app/explorer/file_list_model.h"
#include "app/explorer/virtual_file_data.h"
#include "fileman/support/host_folder.h"

namespace {

using namespace ExplorerTesting;
using FileManTesting::TAuditRecord;
using FileManTesting::WriteFile;

// The caller gets the ownership: the clipboard takes it over in setMimeData, while the drop test
// holds the data itself.
QMimeData* DesktopFiles(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data->setUrls(urls);
  return data;
}

// Each test starts in the root of a safe with two empty folders, a plain file and a Secured one.
// Copy, Cut and Paste go through key events on the list, drops through events sent to its
// viewport, and drags through the model's mimeData().
class ExplorerClipboardTest : public ExplorerTest {
 protected:
  void SetUp() override {
    // Emptied before the explorer exists, so that Paste starts disabled whatever an earlier test
    // left behind.
    QApplication::clipboard()->clear();
    ExplorerTest::SetUp();
    Engine().MakeDir(u"/Docs");
    Engine().MakeDir(u"/Folder");
    WriteFile(Engine(), u"/plan.txt", Bytes(5000, 1));
    WriteFile(Engine(), u"/secret.txt", Bytes(100, 2), EFS::eaFile | EFS::eaSecured);
    Show();
  }
  void TearDown() override {
    QApplication::clipboard()->clear();
    ExplorerTest::TearDown();
  }

  // Ends with the focus on the list, since the keys of Copy and Paste work only from there.
  void GoTo(const QString& folder) {
    explorer->cbAddress->setEditText(folder);
    explorer->SpeedButton1->click();
    FocusList();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(explorer->FileView->CurrentView(), key, modifiers);
  }
  // The drag data of the selected rows, as a drag out of the list takes it.
  std::unique_ptr<QMimeData> Dragged() {
    QModelIndexList indexes;
    for (const int row : explorer->FileView->SelectedRows()) {
      // One index for each column of a row, as a view that selects whole rows passes them.
      for (int column = 0; column < TFileListModel::kColumnCount; ++column) {
        indexes.append(explorer->Model->index(row, column));
      }
    }
    // The model may return null when nothing can be dragged; the pointer is then empty.
    return std::unique_ptr<QMimeData>(explorer->Model->mimeData(indexes));
  }
  // Tests compare this count before and after a request, so records from earlier steps do not
  // matter.
  size_t ExtractRecords() {
    size_t count = 0;
    for (const TAuditRecord& record : AuditRecords()) count += record.Operation == loExtract ? 1 : 0;
    return count;
  }
};

TEST_F(ExplorerClipboardTest, CopyPastesAgainAndAsksBeforeOverwriting) {
  EXPECT_FALSE(explorer->acPaste->isEnabled());
  Select({QStringLiteral("plan.txt")});
  Key(Qt::Key_C);
  EXPECT_EQ(explorer->PathClipboard, QStringList{QStringLiteral("/plan.txt")});
  EXPECT_TRUE(explorer->acPaste->isEnabled());
  const QMimeData* system = QApplication::clipboard()->mimeData();
  // The platform may give null or an empty object for an empty clipboard; both are accepted.
  EXPECT_TRUE(!system || system->formats().isEmpty()) << "nothing of the safe on the system clipboard";

  GoTo(QStringLiteral("/Docs"));
  Key(Qt::Key_V);
  EXPECT_EQ(FileManTesting::ReadFile(Engine(), u"/Docs/plan.txt"), Bytes(5000, 1));
  EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("plan.txt")});
  EXPECT_TRUE(answerer.Asked().empty());

  // The file is now in /Docs already, so the second paste asks. The answer is queued first,
  // because the question comes up inside the key click.
  answerer.Answer({DialogButton::Yes});
  Key(Qt::Key_V);
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Confirmation);
  // A copy, unlike a cut, can be pasted again and leaves its source in place.
  EXPECT_TRUE(explorer->acPaste->isEnabled());
  EXPECT_TRUE(Engine().Exists(u"/plan.txt"));
}

TEST_F(ExplorerClipboardTest, CutPasteMovesAndDisablesPaste) {
  Select({QStringLiteral("plan.txt"), QStringLiteral("Folder")});
  Key(Qt::Key_X);
  // The paths come in the order of the list, folder first, and not in the order they were selected
  // here.
  EXPECT_EQ(explorer->PathClipboard, (QStringList{QStringLiteral("/Folder"), QStringLiteral("/plan.txt")}));
  GoTo(QStringLiteral("/Docs"));
  Key(Qt::Key_V);
  EXPECT_FALSE(Engine().Exists(u"/plan.txt"));
  EXPECT_FALSE(Engine().Exists(u"/Folder"));
  EXPECT_EQ(FileManTesting::ReadFile(Engine(), u"/Docs/plan.txt"), Bytes(5000, 1));
  // A move empties the internal clipboard, as the old paths no longer exist.
  EXPECT_TRUE(explorer->PathClipboard.isEmpty());
  EXPECT_FALSE(explorer->acPaste->isEnabled());
}

TEST_F(ExplorerClipboardTest, CopyNeedsTheListFocus) {
  Select({QStringLiteral("plan.txt")});
  explorer->cbAddress->lineEdit()->setFocus();
  QTest::keyClick(explorer->cbAddress->lineEdit(), Qt::Key_C, Qt::ControlModifier);
  // Triggered directly as well, so the focus rule is tested in the command and not only in its
  // shortcut.
  explorer->acCopy->trigger();
  EXPECT_TRUE(explorer->PathClipboard.isEmpty());
}

TEST_F(ExplorerClipboardTest, DesktopFileListOnTheClipboardIsUploadedByPaste) {
  FileManTesting::THostFolder disk;
  FileManTesting::WriteHostFile(disk / "photo.jpg", Bytes(3000, 7));
  Select({QStringLiteral("plan.txt")});
  // Fills the internal clipboard first, so that there is something for the desktop's list to
  // empty.
  Key(Qt::Key_C);
  QApplication::clipboard()->setMimeData(DesktopFiles({disk.Q("photo.jpg")}));
  // Gives the explorer the chance to handle the change of the clipboard before it is checked.
  QApplication::processEvents();
  EXPECT_TRUE(explorer->PathClipboard.isEmpty()) << "a desktop file list empties the internal clipboard";
  EXPECT_TRUE(explorer->acPaste->isEnabled());
  GoTo(QStringLiteral("/Docs"));
  Key(Qt::Key_V);
  EXPECT_EQ(FileManTesting::ReadFile(Engine(), u"/Docs/photo.jpg"), Bytes(3000, 7));
  EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("photo.jpg")});

  // Anything else on the clipboard leaves Paste with nothing to do.
  QApplication::clipboard()->setText(QStringLiteral("/etc/passwd"));
  QApplication::processEvents();
  EXPECT_FALSE(explorer->acPaste->isEnabled());
}

TEST_F(ExplorerClipboardTest, DesktopFilesDroppedOntoTheListAreUploaded) {
  FileManTesting::THostFolder disk;
  FileManTesting::WriteHostFile(disk / "dropped.bin", Bytes(2048, 9));
  // An item view receives its drag events at the viewport, not at the view itself.
  QWidget* viewport = explorer->FileView->CurrentView()->viewport();
  // The drag events only point to the data, so it has to live until the last of them is sent.
  std::unique_ptr<QMimeData> data(DesktopFiles({disk.Q("dropped.bin")}));
  const QPoint at(20, 20);
  // Enter, move and drop are sent in the order a real drag delivers them.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(FileManTesting::ReadFile(Engine(), u"/dropped.bin"), Bytes(2048, 9));
  EXPECT_TRUE(ShownNames().contains(QStringLiteral("dropped.bin")));

  // While a file operation runs, the list takes no drop.
  explorer->SetDropTargetRegistered(false);
  QDragMoveEvent refused(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(ExplorerClipboardTest, DraggedFileDeliversItsBytesAndAnAuditRecordPerRequest) {
  Select({QStringLiteral("plan.txt"), QStringLiteral("Folder"), QStringLiteral("secret.txt")});
  std::unique_ptr<QMimeData> dragged = Dragged();
  ASSERT_NE(dragged, nullptr);
  // One line for each offered file, with tabs between the fields: the name comes first and the
  // size, 5000, last.
  EXPECT_EQ(QString::fromUtf8(dragged->data(QString::fromLatin1(kVirtualFilesFormat))),
            QStringLiteral("plan.txt\t4\t1000000000\t1000000100\t1000000200\t5000\n"))
      << "neither the folder nor the Secured file is offered";
  const size_t before = ExtractRecords();
  // Changing the folder meanwhile does not change which file is read.
  GoTo(QStringLiteral("/Docs"));
  // The contents are read anew for each request, so the first gives before + 1 records and the
  // second before + 2.
  for (int request = 1; request <= 2; ++request) {
    const QByteArray bytes = dragged->data(ContentsFormat(0));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), Bytes(5000, 1));
    EXPECT_EQ(ExtractRecords(), before + request);
  }
  // The path is still the one from the start of the drag, though the explorer now shows /Docs.
  EXPECT_EQ(AuditRecords().back(), (TAuditRecord{loExtract, u"/plan.txt", u""}));
}

TEST_F(ExplorerClipboardTest, NothingToDragOfFoldersAndSecuredFiles) {
  Select({QStringLiteral("Folder"), QStringLiteral("secret.txt")});
  // With no row left to offer there is no drag data at all, not an empty list.
  EXPECT_EQ(Dragged(), nullptr);
}

TEST_F(ExplorerClipboardTest, FileMarkedSecuredDuringTheDragIsNotDelivered) {
  Select({QStringLiteral("plan.txt")});
  std::unique_ptr<QMimeData> dragged = Dragged();
  ASSERT_NE(dragged, nullptr);
  // Set after the drag data was made, so only a check at the time of the request can notice it.
  Engine().SetAttributes(u"/plan.txt", EFS::eaFile | EFS::eaSecured);
  const size_t before = ExtractRecords();
  EXPECT_TRUE(dragged->data(ContentsFormat(0)).isEmpty());
  EXPECT_EQ(ExtractRecords(), before) << "nothing was extracted";
}

TEST_F(ExplorerClipboardTest, ReadThatFailsOrComesOutShortGivesTheTargetNothing) {
  Select({QStringLiteral("plan.txt")});
  std::unique_ptr<QMimeData> dragged = Dragged();
  ASSERT_NE(dragged, nullptr);

  // Shortened since the drag began: the target was promised 5000 bytes.
  {
    // The handle is closed again before the request, so the read below meets an ordinary closed
    // file of 2000 bytes.
    const uint64_t handle = Engine().Open(u"/plan.txt", 0, 0, EFS::odOpenExisting, 0, 0);
    Engine().SetSize(handle, 2000);
    Engine().Close(handle);
  }
  answerer.Answer({DialogButton::OK});
  // The target gets nothing rather than the 2000 bytes that are left, and the user gets one
  // warning.
  EXPECT_TRUE(dragged->data(ContentsFormat(0)).isEmpty());
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Warning);

  // Gone: the engine's error in a warning box, and no data.
  Engine().Remove(u"/plan.txt");
  // Clears the first warning from the record, so that the count of 1 below is for the missing file
  // alone.
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::OK});
  EXPECT_TRUE(dragged->data(ContentsFormat(0)).isEmpty());
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Warning);
}

}  // namespace
