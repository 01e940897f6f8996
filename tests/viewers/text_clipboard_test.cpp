// The clipboard gate of the text editor: no command, key, context menu, drag or selection takes
// the document out until the clipboard is enabled, a Secured document never enables it, and
// nothing of the document stays on the clipboard once the editor is gone.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

using namespace ViewerTesting;

// Put on the clipboard before the editor opens. Finding it there later proves that the editor has
// written nothing over it.
const QString kSentinel = QStringLiteral("left by another program");
const QString kMarker = QStringLiteral("confidential-7731");

// Reaches the control's data for copy, drag and selection, which Qt asks for through a
// protected function.
class ExportProbe : public TSecureTextEdit {
 public:
  // Naming the protected function through the derived class is what lets it be reached, and the
  // call still ends in the override of the real control, with no cast. The caller owns the
  // returned data, hence the unique_ptr. The function has to return an object even when it carries
  // no text.
  static QString DraggedText(TSecureTextEdit& edit) {
    std::unique_ptr<QMimeData> data((edit.*(&ExportProbe::createMimeDataFromSelection))());
    return data->text();
  }
};

class TextClipboardTest : public ViewerSafeTest {
 protected:
  // The whole text is selected and the control has the focus, so a copy or cut that got through
  // would have something to take.
  void SetUp() override {
    ViewerSafeTest::SetUp();
    QApplication::clipboard()->setText(kSentinel);
    PutDocument(QStringLiteral("/clip.txt"), kMarker.toLatin1() + " and more");
    editor = OpenEditor(QStringLiteral("/clip.txt"));
    editor->show();
    editor->RichEdit->setFocus();
    editor->RichEdit->selectAll();
  }
  // The editor keeps a stream into the safe, so it goes before the base fixture's teardown.
  void TearDown() override {
    editor.reset();
    ViewerSafeTest::TearDown();
  }
  QString Clipboard() const { return QApplication::clipboard()->text(); }

  std::unique_ptr<TfmRichView> editor;
};

TEST_F(TextClipboardTest, NothingLeavesTheEditorWhileTheClipboardIsOff) {
  EXPECT_FALSE(editor->acCopy->isEnabled());
  EXPECT_FALSE(editor->acCut->isEnabled());
  // Calling the handlers directly passes by the disabled state of the actions, so the handlers
  // must check the gate themselves.
  editor->acCopyExecute();
  editor->acCutExecute();
  // Copy and cut each have two key combinations, and the text control handles such keys on its
  // own, apart from the editor's actions.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_X),
                                   QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}) {
    QTest::keySequence(editor->RichEdit, keys);
  }
  EXPECT_EQ(Clipboard(), kSentinel);
  EXPECT_TRUE(editor->RichEdit->toPlainText().startsWith(kMarker)) << "cut keys must not remove the text either";
  EXPECT_TRUE(ExportProbe::DraggedText(*editor->RichEdit).isEmpty()) << "a drag or the selection carries nothing";
  // The context menu is the editor's own, with its gated actions.
  auto* popup = editor->findChild<QMenu*>(QStringLiteral("pmEdit"));
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->actions().contains(editor->acCopy));
  EXPECT_FALSE(editor->acCopy->isEnabled());
}

TEST_F(TextClipboardTest, EnabledCopyWorksAndIsTakenBackWhenTheEditorCloses) {
  editor->acEnableClipboard->trigger();
  ASSERT_TRUE(editor->ClipboardEnabled());
  editor->RichEdit->selectAll();
  EXPECT_TRUE(editor->acCopy->isEnabled());
  QTest::keySequence(editor->RichEdit, QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_TRUE(Clipboard().startsWith(kMarker));
  // Closing the editor must take its own text off the clipboard again.
  editor.reset();
  EXPECT_FALSE(Clipboard().contains(kMarker));
}

TEST_F(TextClipboardTest, ClipboardLeftByAnotherProgramStaysWhenTheEditorCloses) {
  editor->acEnableClipboard->trigger();
  editor->acCopyExecute();
  // Replaces what the editor copied. On closing, the editor has to notice that the clipboard no
  // longer holds its text and leave it alone.
  QApplication::clipboard()->setText(kSentinel);
  editor.reset();
  EXPECT_EQ(Clipboard(), kSentinel);
}

TEST_F(TextClipboardTest, SecuredDocumentsRefuseTheClipboardEveryTime) {
  // The document opened in SetUp is closed first; this test needs an editor opened as secured.
  editor.reset();
  PutDocument(QStringLiteral("/secret.txt"), "secret words", EFS::eaFile | EFS::eaSecured);
  editor = OpenEditor(QStringLiteral("/secret.txt"), true);
  editor->RichEdit->selectAll();
  const QString refusal = QStringLiteral("This document is Secured and the Clipboard functions are disabled!");
  // One answer for each of the two attempts: the refusal is shown every time, and the check mark
  // must not stay set after either.
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  editor->acEnableClipboard->trigger();
  editor->acEnableClipboard->trigger();
  EXPECT_EQ(answerer.AskedTexts(), QStringList({refusal, refusal}));
  EXPECT_FALSE(editor->acEnableClipboard->isChecked());
  EXPECT_FALSE(editor->ClipboardEnabled());
  QTest::keySequence(editor->RichEdit, QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(Clipboard(), kSentinel);
}

// The clipboard is never enabled here: pasting brings text in, so it depends only on whether there
// is something to paste. The actions must follow a change made while the editor is open.
TEST_F(TextClipboardTest, PasteFollowsTheClipboard) {
  QApplication::clipboard()->clear();
  EXPECT_FALSE(editor->acPaste->isEnabled());
  QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
  EXPECT_TRUE(editor->acPaste->isEnabled());
  EXPECT_TRUE(editor->acPasteSpecial->isEnabled());
}

}  // namespace
