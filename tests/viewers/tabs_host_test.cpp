// The viewer tab host as the main window will hold it, over a real safe: the text editor and
// stand-in viewers registered for other kinds, one of them modal and one that fails to open.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "fileman/support/fileops_fixture.h"
#include "fileman/ui/open_outside.h"
#include "ui/action_list.h"
#include "ui/gt_form.h"
#include "ui/support/modal_driver.h"
#include "viewers/support/tab_owner_fixture.h"
#include "viewers/tabs/viewer_tab_host.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"
#include "viewers/text/text_viewer_entry.h"

namespace {

using namespace ViewerTesting;
using FileManTesting::TAuditRecord;

// A form with a menu bar and one action with a shortcut, as every viewer and the main window have.
class TMenuForm : public TGTForm {
 public:
  // The title becomes the window title, the action's text and the menu's name at once, so a test
  // can tell whose menu is showing by reading the text of its first entry. SaveMenu and
  // SetActionList come last, when the menu bar is in the layout and the list already holds the
  // action.
  explicit TMenuForm(const QString& title, const QKeySequence& key, QWidget* owner = nullptr) : TGTForm(owner) {
    setWindowTitle(title);
    auto* menu = new QMenuBar(this);
    Action = new QAction(title, this);
    Action->setShortcut(key);
    // An action on the form itself gives its shortcut to the form's window, whether or not the
    // menu that also holds the action is on screen.
    addAction(Action);
    menu->addMenu(title)->addAction(Action);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(new QLabel(title, this));
    SaveMenu();
    auto* list = new TActionList(this);
    list->Add(Action);
    SetActionList(list);
  }
  QAction* Action;
};

// A viewer of another developer's kind: may refuse to close.
class TStandInViewer : public TMenuForm {
 public:
  using TMenuForm::TMenuForm;
  // Tests set this on a viewer that is already open; it is read again at each attempt to close.
  bool refuseClose = false;

 protected:
  // QWidget::close returns false when the event is ignored, and that is how the host learns that
  // the viewer wants to stay. Otherwise the event goes on to the base form.
  void closeEvent(QCloseEvent* event) override {
    if (refuseClose) {
      event->ignore();
    } else {
      TMenuForm::closeEvent(event);
    }
  }
};

// Holds a main form with the tab host inside it. The fixture passes itself to the host as its
// owner, so what the host asks of its owner can be checked through the base fixture's members,
// such as refreshes and openedFolders.
class TabHostTest : public TabOwnerTest {
 protected:
  // The base setup runs first, because the host is built on what it prepares. The action is picked
  // up before the form moves into mainForm, since the local pointer is empty afterwards. Viewers
  // are registered before the form is shown and before any row is opened.
  void SetUp() override {
    TabOwnerTest::SetUp();
    auto form = std::make_unique<TMenuForm>(QStringLiteral("Main"), QKeySequence(Qt::Key_F3));
    mainAction = form->Action;
    mainForm = std::move(form);
    fileManagerPage = new QLabel(QStringLiteral("explorer"));
    host = new TViewerTabHost(*this, fileManagerPage, mainForm.get());
    // The host is a child of the main form, so the form deletes it and the raw pointer kept here
    // must not be used after mainForm is reset.
    mainForm->layout()->addWidget(host);
    RegisterTextEditor(host->Registry());
    RegisterStandIns();
    mainForm->resize(800, 600);
    mainForm->show();
  }
  // The form goes first and takes the host with its open tabs along. The stream kept by the PDF
  // opener follows, so that it is released before the base fixture does its own teardown.
  void TearDown() override {
    mainForm.reset();
    openedStream.reset();
    TabOwnerTest::TearDown();
  }

  // Two kinds cover both ways of showing a viewer: PDF keeps the default placement and gets a tab,
  // media is marked Modal.
  void RegisterStandIns() {
    TViewerEntry pdf;
    pdf.open = [this](const TViewerOpenRequest& request, QWidget* owner) -> std::unique_ptr<TGTForm> {
      openedStream = OpenViewerStream(request);
      // The failure comes after the stream has been opened, as it would for a file whose content
      // turns out to be unreadable. The host then has to undo its work with no form in hand.
      if (request.row.Name.startsWith(QStringLiteral("broken"))) throw std::runtime_error("cannot read");
      auto viewer = std::make_unique<TStandInViewer>(QStringLiteral("PDF stand-in"), QKeySequence(Qt::Key_F5), owner);
      lastStandIn = viewer.get();
      return viewer;
    };
    host->Registry().Register(stPDF, pdf);
    TViewerEntry media;
    media.placement = TViewerPlacement::Modal;
    media.open = [](const TViewerOpenRequest&, QWidget* owner) -> std::unique_ptr<TGTForm> {
      // The title holds no file name, so a name seen in the caption must have been added by the
      // host.
      return std::make_unique<TStandInViewer>(QStringLiteral("Player"), QKeySequence(), owner);
    };
    host->Registry().Register(stMedia, media);
  }

  // Refreshes the listing first, so that a file put into the safe a moment ago is found. The row
  // is returned as a copy and stays valid after later refreshes. A missing name marks the test as
  // failed but does not stop it: the caller goes on with an empty record.
  TFileManRecord ListedRow(const QString& name) {
    fileMan->RefreshList();
    for (const TFileManRecord& row : fileMan->Items) {
      if (row.Name == name) return row;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }
  // Keeps only the secure view entries, in the order they were recorded, so entries made by other
  // operations do not disturb the comparisons.
  std::vector<TAuditRecord> SecureViewRecords() {
    std::vector<TAuditRecord> found;
    for (const TAuditRecord& record : AuditRecords()) {
      if (record.Operation == loSecureView) found.push_back(record);
    }
    return found;
  }

  // The main form's action with a shortcut.
  QAction* mainAction = nullptr;
  QWidget* fileManagerPage = nullptr;
  TViewerTabHost* host = nullptr;
  std::unique_ptr<EFS::TEFStream> openedStream;
  // Set by the PDF opener only, not by the media one. It does not own the viewer and must not be
  // used once that viewer's tab has closed.
  TStandInViewer* lastStandIn = nullptr;
};

// Tab 0 is the File Manager, so the first viewer is tab 1 and the count goes from 1 to 2. The tab
// shows the viewer's title, while the file name is found in the tool tip.
TEST_F(TabHostTest, SecureViewOfTextOpensTheEditorInATabAndRecordsIt) {
  PutDocument(QStringLiteral("/notes.txt"), "plain words");
  host->SecureView(ListedRow(QStringLiteral("notes.txt")));
  ASSERT_EQ(host->TabCount(), 2);
  EXPECT_EQ(host->CurrentIndex(), 1);
  auto* editor = qobject_cast<TfmRichView*>(host->ViewerAt(1));
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->PlainText());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->RichEdit->toPlainText(), QStringLiteral("plain words"));
  EXPECT_EQ(host->TabBar->tabText(1), QStringLiteral("Secure Text Editor"));
  EXPECT_EQ(host->TabBar->tabToolTip(1), QStringLiteral("notes.txt"));
  EXPECT_EQ(SecureViewRecords(), std::vector<TAuditRecord>({{loSecureView, u"/notes.txt", u""}}));
  EXPECT_EQ(refreshes, 1);
}

// The two rows fail for different reasons: ".zip" has no viewer kind, and "folder.txt" has the
// extension of a text file but is a folder.
TEST_F(TabHostTest, RowsWithoutAViewerOpenNothingAndRecordNothing) {
  PutDocument(QStringLiteral("/archive.zip"), "zip");
  Engine().MakeDir(u"/folder.txt");
  host->SecureView(ListedRow(QStringLiteral("archive.zip")));
  host->SecureView(ListedRow(QStringLiteral("folder.txt")));
  EXPECT_EQ(host->TabCount(), 1);
  EXPECT_TRUE(SecureViewRecords().empty());
}

// The text file is opened first so that there is a viewer tab to fall back to. The exception has
// to reach the caller, and the tab bar, the current page and the audit log must all look as they
// did before the failed attempt.
TEST_F(TabHostTest, AViewerThatFailsLeavesNoTabAndNoRecord) {
  PutDocument(QStringLiteral("/notes.txt"), "words");
  PutDocument(QStringLiteral("/broken.pdf"), "not a pdf");
  host->SecureView(ListedRow(QStringLiteral("notes.txt")));
  ASSERT_EQ(host->CurrentIndex(), 1);
  EXPECT_ANY_THROW(host->SecureView(ListedRow(QStringLiteral("broken.pdf"))));
  EXPECT_EQ(host->TabCount(), 2);
  EXPECT_EQ(host->CurrentIndex(), 1);
  EXPECT_EQ(host->Pages->currentWidget(), host->PageAt(1));
  // The stack is counted apart from the tab bar, because a page left in it without a tab would not
  // show up in TabCount.
  EXPECT_EQ(host->Pages->count(), 2);
  EXPECT_EQ(SecureViewRecords().size(), 1u) << "only the text file was viewed";
}

TEST_F(TabHostTest, ActiveViewerLendsItsMenuAndOnlyItsShortcutsWork) {
  PutDocument(QStringLiteral("/paper.pdf"), "%PDF");
  // Remembered before any viewer opens. Going back to the File Manager must restore this same menu
  // object, not one that looks like it.
  QMenuBar* mainMenu = mainForm->MainMenu();
  host->SecureView(ListedRow(QStringLiteral("paper.pdf")));
  ASSERT_NE(lastStandIn, nullptr);
  EXPECT_NE(mainForm->MainMenu(), mainMenu);
  EXPECT_EQ(mainForm->MainMenu()->actions().first()->text(), QStringLiteral("PDF stand-in"));
  EXPECT_TRUE(mainAction->shortcut().isEmpty()) << "F3 of the main window is suspended";
  EXPECT_EQ(lastStandIn->Action->shortcut(), QKeySequence(Qt::Key_F5));

  // Leaving the viewer's tab swaps both sides back: F3 returns to the main action and F5 is taken
  // from the viewer, which stays open. Selecting tab 1 again must lend its menu and shortcut once
  // more.
  host->SelectTab(0);
  EXPECT_EQ(mainForm->MainMenu(), mainMenu);
  EXPECT_EQ(mainAction->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_TRUE(lastStandIn->Action->shortcut().isEmpty());
  EXPECT_EQ(host->Pages->currentWidget(), fileManagerPage);

  host->SelectTab(1);
  EXPECT_EQ(mainForm->MainMenu()->actions().first()->text(), QStringLiteral("PDF stand-in"));
  EXPECT_EQ(lastStandIn->Action->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(TabHostTest, KeysReachOnlyTheActivePage) {
  PutDocument(QStringLiteral("/paper.pdf"), "%PDF");
  int mainPresses = 0;
  QObject::connect(mainAction, &QAction::triggered, [&] { ++mainPresses; });
  mainForm->activateWindow();
  // Qt matches shortcuts only in the active window, so without this wait the key presses below
  // could go unnoticed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(mainForm.get()));
  QTest::keyClick(mainForm.get(), Qt::Key_F3);
  EXPECT_EQ(mainPresses, 1);

  host->SecureView(ListedRow(QStringLiteral("paper.pdf")));
  int viewerPresses = 0;
  QObject::connect(lastStandIn->Action, &QAction::triggered, [&] { ++viewerPresses; });
  // Both keys go to the main form, as the viewer is a page inside its window. With the viewer
  // active F3 leaves mainPresses at 1 and F5 raises viewerPresses to 1; back on tab 0 F3 raises
  // mainPresses to 2 and F5 changes nothing.
  QTest::keyClick(mainForm.get(), Qt::Key_F3);
  QTest::keyClick(mainForm.get(), Qt::Key_F5);
  EXPECT_EQ(mainPresses, 1) << "F3 of the main window does nothing while a viewer is active";
  EXPECT_EQ(viewerPresses, 1);

  host->SelectTab(0);
  QTest::keyClick(mainForm.get(), Qt::Key_F3);
  QTest::keyClick(mainForm.get(), Qt::Key_F5);
  EXPECT_EQ(mainPresses, 2);
  EXPECT_EQ(viewerPresses, 1);
}

TEST_F(TabHostTest, TabsCloseOnlyWhenTheirViewerAgrees) {
  PutDocument(QStringLiteral("/paper.pdf"), "%PDF");
  PutDocument(QStringLiteral("/notes.txt"), "words");
  QMenuBar* mainMenu = mainForm->MainMenu();
  EXPECT_FALSE(host->CloseTab(0)) << "the File Manager tab stays";
  EXPECT_EQ(host->TabBar->tabButton(0, QTabBar::RightSide), nullptr);

  host->SecureView(ListedRow(QStringLiteral("paper.pdf")));
  host->SecureView(ListedRow(QStringLiteral("notes.txt")));
  auto* editor = qobject_cast<TfmRichView*>(host->ViewerAt(2));
  ASSERT_NE(editor, nullptr);
  // The change makes the editor ask before it closes. Cancel keeps all three tabs.
  TypeAtEnd(*editor, QStringLiteral(" changed"));
  answerer.Answer({DialogButton::Cancel});
  EXPECT_FALSE(host->CloseTab(2));
  EXPECT_EQ(host->TabCount(), 3);

  lastStandIn->refuseClose = true;
  answerer.Answer({DialogButton::No});
  EXPECT_FALSE(host->CloseAllTabs()) << "the stand-in refuses after the editor went";
  EXPECT_EQ(host->TabCount(), 2);
  EXPECT_EQ(host->CurrentIndex(), 1);
  EXPECT_EQ(SafeBytes(QStringLiteral("/notes.txt")), QByteArray("words"));

  EXPECT_TRUE(host->CloseAllTabs(false));
  EXPECT_EQ(host->TabCount(), 1);
  EXPECT_EQ(host->Pages->currentWidget(), fileManagerPage);
  EXPECT_EQ(mainForm->MainMenu(), mainMenu);
  EXPECT_EQ(mainAction->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(TabHostTest, ClosingAnEditorTabWithChangesCanSaveThem) {
  PutDocument(QStringLiteral("/notes.txt"), "words");
  host->SecureView(ListedRow(QStringLiteral("notes.txt")));
  TypeAtEnd(*qobject_cast<TfmRichView*>(host->ViewerAt(1)), QStringLiteral(" saved"));
  answerer.Answer({DialogButton::Yes});
  EXPECT_TRUE(host->CloseTab(1));
  EXPECT_EQ(host->TabCount(), 1);
  EXPECT_EQ(SafeBytes(QStringLiteral("/notes.txt")), QByteArray("words saved"));
  // The stream was freed with the editor: the file can go.
  EXPECT_TRUE(Engine().Remove(u"/notes.txt"));
}

TEST_F(TabHostTest, ModalViewersShowWithTheFileNameAndAreRecorded) {
  PutDocument(QStringLiteral("/song.wav"), "RIFF");
  QString caption;
  // Has to be arranged before SecureView, which returns only after the modal form has closed. The
  // handler closes the player itself, and copies the caption first because the form is gone when
  // the checks run.
  WhenModalShown<TGTForm>([&](TGTForm& player) {
    caption = player.windowTitle();
    player.close();
  });
  host->SecureView(ListedRow(QStringLiteral("song.wav")));
  EXPECT_EQ(caption, QStringLiteral("Player - song.wav"));
  EXPECT_EQ(host->TabCount(), 1);
  EXPECT_EQ(SecureViewRecords(), std::vector<TAuditRecord>({{loSecureView, u"/song.wav", u""}}));
}

// A folder is handed to the owner by name instead of being opened. A Secured file ends in a
// message box, whose answer must be queued before the call; afterwards no file is being monitored
// and no open operation is in the audit log.
TEST_F(TabHostTest, OpenSendsFoldersBackAndRefusesSecuredFiles) {
  Engine().MakeDir(u"/inner");
  PutDocument(QStringLiteral("/secret.txt"), "words", EFS::eaFile | EFS::eaSecured);
  host->Open(ListedRow(QStringLiteral("inner")));
  EXPECT_EQ(openedFolders, QStringList({QStringLiteral("inner")}));
  answerer.Answer({DialogButton::OK});
  host->Open(ListedRow(QStringLiteral("secret.txt")));
  EXPECT_EQ(
      answerer.AskedTexts(),
      QStringList({QStringLiteral("This document is Secured and cannot be opened using an external application!")}));
  EXPECT_FALSE(FileMonitor().isVisible());
  for (const TAuditRecord& record : AuditRecords()) EXPECT_NE(record.Operation, loOpen);
}

}  // namespace
