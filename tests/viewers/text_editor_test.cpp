// The text editor over files of a real safe: what it reads, what Save writes back and when it
// refuses, the question on closing, and the Secured and link rules.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>

#include "engine/efs_handle_raii.h"
#include "fileman/staged_safe_file.h"
#include "fileman/support/fileops_fixture.h"
#include "ui/rtf/rtf.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

using namespace ViewerTesting;

const QString kNoSpace = QStringLiteral("There's not enough space to save this File!");

class TextEditorTest : public ViewerSafeTest {};

// A cursor reports the format of the character before it, so the one at position is read from
// position + 1: for 0 the cursor stands after the first letter. The position must be that of an
// existing character.
QTextCharFormat FormatAt(TfmRichView& editor, int position) {
  QTextCursor cursor(editor.RichEdit->document());
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// Builds "Bold plain" and a centred second paragraph. Characters 0 to 3 are bold at 14 points, and
// character 5, the "p", is not; the tests rely on these positions.
QByteArray FormattedRtf() {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontPointSize(14);
  cursor.insertText(QStringLiteral("Bold"), bold);
  cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.insertBlock(centred);
  cursor.insertText(QStringLiteral("centred"));
  return Rtf::WriteDocument(document);
}

TEST_F(TextEditorTest, RichTextSavedByTheEditorReopensWithTheSameFormatting) {
  PutDocument(QStringLiteral("/letter.rtf"), FormattedRtf());
  {
    auto editor = OpenEditor(QStringLiteral("/letter.rtf"));
    ASSERT_FALSE(editor->PlainText());
    EXPECT_FALSE(editor->Modified());
    // Italic and underlined words added at the end, a numbered paragraph after them.
    TypeAtEnd(*editor, QStringLiteral(" "));
    QTextCursor cursor = editor->RichEdit->textCursor();
    // With nothing selected the two actions set the format for the text inserted next, so only
    // "slanted" gets it.
    editor->acItalic->trigger();
    editor->acUnderline->trigger();
    editor->RichEdit->insertPlainText(QStringLiteral("slanted"));
    cursor = editor->RichEdit->textCursor();
    cursor.insertBlock();
    // textCursor returns a copy, so the new paragraph is made in the document but the editor's own
    // cursor has to be moved into it before "first" is inserted.
    editor->RichEdit->setTextCursor(cursor);
    editor->RichEdit->insertPlainText(QStringLiteral("first"));
    // Numbers the paragraph with the cursor, which is the third one; the centred paragraph above
    // must stay out of the list.
    editor->acNumbers->trigger();
    ASSERT_TRUE(editor->Modified());
    editor->acSave->trigger();
    EXPECT_FALSE(editor->Modified());
  }
  // The first editor was destroyed at the end of the block, so everything seen from here on was
  // read back from the safe.
  auto reopened = OpenEditor(QStringLiteral("/letter.rtf"));
  QTextDocument* document = reopened->RichEdit->document();
  ASSERT_EQ(document->blockCount(), 3);
  EXPECT_EQ(document->toPlainText(), QStringLiteral("Bold plain\ncentred slanted\nfirst"));
  EXPECT_EQ(FormatAt(*reopened, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(*reopened, 0).fontPointSize(), 14);
  EXPECT_NE(FormatAt(*reopened, 5).fontWeight(), QFont::Bold);
  // The alignment may carry vertical bits as well, so only the horizontal part is compared.
  EXPECT_EQ(document->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const int slanted = document->toPlainText().indexOf(QStringLiteral("slanted"));
  EXPECT_TRUE(FormatAt(*reopened, slanted).fontItalic());
  EXPECT_TRUE(FormatAt(*reopened, slanted).fontUnderline());
  ASSERT_NE(document->findBlockByNumber(2).textList(), nullptr);
  EXPECT_EQ(document->findBlockByNumber(2).textList()->format().style(), QTextListFormat::ListDecimal);
}

TEST_F(TextEditorTest, AnsiTextKeepsItsBytesThroughEditUndoAndSave) {
  // Windows-1252 letters, the euro sign and curly quotes, a non-breaking space, CR LF endings.
  const QByteArray original(
      "Caf\xe9 \x81\x80 \x93quoted\x94\r\nno\xa0"
      "break \xfc\xdf\r\nlast line\r\n");
  PutDocument(QStringLiteral("/notes.txt"), original);
  auto editor = OpenEditor(QStringLiteral("/notes.txt"));
  ASSERT_TRUE(editor->PlainText());
  EXPECT_TRUE(editor->RichEdit->toPlainText().startsWith(QStringLiteral("Café \u0081€ “quoted”")));

  QTextCursor cursor(editor->RichEdit->document());
  cursor.insertText(QStringLiteral("inserted"));
  // Takes back the word inserted at the start. The letter typed and deleted next leaves the text
  // as it was but the document modified, so Save really encodes it again instead of having nothing
  // to do.
  editor->acUndoExecute();
  TypeAtEnd(*editor, QStringLiteral("x"));
  editor->RichEdit->textCursor().deletePreviousChar();
  ASSERT_TRUE(editor->Modified());
  editor->miSaveClick();
  EXPECT_FALSE(editor->Modified());
  // Every byte must match, including the non-breaking space: Qt's toPlainText turns that character
  // into an ordinary space, so a save relying on it alone would write 0x20 in place of 0xa0.
  EXPECT_EQ(SafeBytes(QStringLiteral("/notes.txt")), original);
  EXPECT_TRUE(answerer.Asked().empty());

  TypeAtEnd(*editor, QStringLiteral("\u00e4"));
  editor->miSaveClick();
  EXPECT_EQ(SafeBytes(QStringLiteral("/notes.txt")), original + "\xe4");
}

// The extension decides, not the content: a ".txt" that begins like RTF is shown letter for
// letter. The line break appears as "\n" in the control and goes back as CR LF.
TEST_F(TextEditorTest, PlainTextFilesShowNoFormattingAndStayPlainText) {
  PutDocument(QStringLiteral("/plain.txt"), "{\\rtf1 not rich}\r\n");
  auto editor = OpenEditor(QStringLiteral("/plain.txt"));
  // A child of a hidden window is never visible, so the format bar check below means something
  // only once the editor is shown.
  editor->show();
  EXPECT_FALSE(editor->FormatBar->isVisible());
  EXPECT_FALSE(editor->mnFormat->menuAction()->isVisible());
  EXPECT_FALSE(editor->mnInsert->menuAction()->isVisible());
  EXPECT_EQ(editor->RichEdit->toPlainText(), QStringLiteral("{\\rtf1 not rich}\n"));
  TypeAtEnd(*editor, QStringLiteral("more"));
  editor->miSaveClick();
  EXPECT_EQ(SafeBytes(QStringLiteral("/plain.txt")), QByteArray("{\\rtf1 not rich}\r\nmore"));
}

// The snowman and the Cyrillic letter are outside the code page. No, the default button, writes
// nothing and keeps the editor modified; Yes writes "abc ? ?", one mark for each lost character.
TEST_F(TextEditorTest, PlainTextSaveWarnsBeforeCharactersBecomeQuestionMarks) {
  PutDocument(QStringLiteral("/plain.txt"), "abc");
  auto editor = OpenEditor(QStringLiteral("/plain.txt"));
  TypeAtEnd(*editor, QStringLiteral(" \u2603 \u0416"));

  answerer.Answer({DialogButton::No});
  editor->miSaveClick();
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Warning);
  EXPECT_EQ(answerer.Asked()[0].defaultButton, DialogButtons(DialogButton::No));
  EXPECT_EQ(SafeBytes(QStringLiteral("/plain.txt")), QByteArray("abc"));
  EXPECT_TRUE(editor->Modified());

  answerer.Answer({DialogButton::Yes});
  editor->miSaveClick();
  EXPECT_EQ(SafeBytes(QStringLiteral("/plain.txt")), QByteArray("abc ? ?"));
  EXPECT_FALSE(editor->Modified());
}

TEST_F(TextEditorTest, AFailedSaveLeavesTheFileAsItWasAndTheEditorModified) {
  PutDocument(QStringLiteral("/busy.txt"), "old content");
  auto editor = OpenEditor(QStringLiteral("/busy.txt"));
  TypeAtEnd(*editor, QStringLiteral(" and a longer new part"));
  {
    // Another handle keeps the file busy: the new version cannot take its place.
    const uint64_t handle = Engine().Open(u"/busy.txt", 0x7E0, 1, EFS::odOpenExisting, EFS::eaFile, 0);
    // Closes the handle at the end of this block, which frees the file for the second save below.
    EFS::TEFSFileHandleRAII guard(&Engine(), handle);
    answerer.Answer({DialogButton::OK});
    editor->acSave->trigger();
    ASSERT_EQ(answerer.Asked().size(), 1u);
    EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
    EXPECT_EQ(SafeBytes(QStringLiteral("/busy.txt")), QByteArray("old content"));
    EXPECT_TRUE(editor->Modified());
    // Save writes the new version beside the file under a staging name before swapping it in. When
    // the swap fails, that staged file must be removed again.
    for (const WideString& name : FileManTesting::Names(Engine(), u"/")) {
      EXPECT_FALSE(TStagedSafeFile::IsStagingName(name)) << "the new version was left behind";
    }
  }
  // No answer is queued this time: the same editor must be able to save its unchanged text without
  // any question once the file is free.
  editor->acSave->trigger();
  EXPECT_EQ(SafeBytes(QStringLiteral("/busy.txt")), QByteArray("old content and a longer new part"));
  EXPECT_FALSE(editor->Modified());
}

TEST_F(TextEditorTest, SaveIsRefusedWhenTheSafeHasNoRoomAndTheFileStays) {
  PutDocument(QStringLiteral("/big.txt"), "small");
  auto editor = OpenEditor(QStringLiteral("/big.txt"));
  // Fills the safe until little room remains and returns how much is left.
  const uint64_t left = FileManTesting::FillUntil(Engine(), 64 * 1024);
  // Each letter takes one byte, so the text is larger than the free room by itself: with 65536
  // bytes left, 65537 letters are added to the five of "small".
  TypeAtEnd(*editor, QString(int(left) + 1, QChar(u'g')));
  answerer.Answer({DialogButton::OK});
  editor->miSaveClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList({kNoSpace}));
  EXPECT_EQ(SafeBytes(QStringLiteral("/big.txt")), QByteArray("small"));
  EXPECT_TRUE(editor->Modified());
}

TEST_F(TextEditorTest, SaveWithoutChangesWritesNothing) {
  PutDocument(QStringLiteral("/same.txt"), "same");
  // Taken before the editor opens, so neither reading the file nor a save without changes may
  // alter its times.
  const FileManTesting::TTimes before = FileManTesting::TimesOf(Engine(), u"/same.txt");
  auto editor = OpenEditor(QStringLiteral("/same.txt"));
  editor->miSaveClick();
  EXPECT_EQ(FileManTesting::TimesOf(Engine(), u"/same.txt"), before);
}

// Saving puts a new version in the file's place, so the Secured attribute has to be carried over
// to it.
TEST_F(TextEditorTest, SavingKeepsTheSecuredMark) {
  PutDocument(QStringLiteral("/secret.txt"), "top", EFS::eaFile | EFS::eaSecured);
  auto editor = OpenEditor(QStringLiteral("/secret.txt"), true);
  TypeAtEnd(*editor, QStringLiteral(" secret"));
  editor->miSaveClick();
  EXPECT_EQ(SafeBytes(QStringLiteral("/secret.txt")), QByteArray("top secret"));
  EXPECT_TRUE(Engine().GetAttributes(u"/secret.txt") & EFS::eaSecured);
}

// For one answer to the question: what close must return, and what the file must hold afterwards.
struct CloseCase {
  const char* name;
  DialogButton answer;
  bool closes;
  const char* content;
};

TEST_F(TextEditorTest, ClosingWithChangesAsksFirst) {
  const CloseCase cases[] = {
      {"yes saves and closes", DialogButton::Yes, true, "text added"},
      {"no closes and leaves the file", DialogButton::No, true, "text"},
      {"cancel stays open", DialogButton::Cancel, false, "text"},
  };
  for (const CloseCase& closeCase : cases) {
    SCOPED_TRACE(closeCase.name);
    PutDocument(QStringLiteral("/close.txt"), "text");
    auto editor = OpenEditor(QStringLiteral("/close.txt"));
    editor->show();
    EXPECT_TRUE(editor->close()) << "unmodified editors close without a question";
    EXPECT_TRUE(answerer.Asked().empty());
    // The first close only hid the window; the editor object lives on, so it can be shown again
    // and changed.
    editor->show();
    TypeAtEnd(*editor, QStringLiteral(" added"));
    answerer.Answer({closeCase.answer});
    EXPECT_EQ(editor->close(), closeCase.closes);
    ASSERT_EQ(answerer.Asked().size(), 1u);
    EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("Do you wish to save the changes?"));
    EXPECT_EQ(answerer.Asked()[0].type, DialogType::Warning);
    EXPECT_EQ(answerer.Asked()[0].buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
    // Destroying the editor frees its stream, so the file can be read back and then removed for
    // the next case. This also ends the editor that Cancel kept open.
    editor.reset();
    EXPECT_EQ(SafeBytes(QStringLiteral("/close.txt")), QByteArray(closeCase.content));
    Engine().Remove(u"/close.txt");
    // Each case expects exactly one question, so those already asked must not be counted in the
    // next.
    answerer.ForgetAsked();
  }
}

// Both actions stay available and answer with the same message instead of printing, so two answers
// are queued.
TEST_F(TextEditorTest, SecuredDocumentsRefusePrintAndPreview) {
  PutDocument(QStringLiteral("/secret.rtf"), FormattedRtf(), EFS::eaFile | EFS::eaSecured);
  auto editor = OpenEditor(QStringLiteral("/secret.rtf"), true);
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  editor->acPrint->trigger();
  editor->acPrintPreview->trigger();
  const QString refusal = QStringLiteral("This document is Secured and cannot be printed!");
  EXPECT_EQ(answerer.AskedTexts(), QStringList({refusal, refusal}));
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
}

TEST_F(TextEditorTest, LinksOpenOnlyForWebAndMailAddressesAfterAsking) {
  QStringList opened;
  // Takes the place of the real opener, so no browser starts and the links passed on can be
  // counted.
  TfmRichView::SetUrlOpener([&](const QString& url) {
    opened << url;
    return true;
  });
  PutDocument(QStringLiteral("/links.txt"), "links");
  auto editor = OpenEditor(QStringLiteral("/links.txt"));
  struct LinkCase {
    const char* link;
    bool asks;
  };
  const LinkCase cases[] = {
      {"http://example.org/page", true}, {"https://example.org", true}, {"mailto:someone@example.org", true},
      {"www.example.org", true},         {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"smb://server/share", false},     {"/usr/bin/xterm", false},
  };
  for (const LinkCase& linkCase : cases) {
    SCOPED_TRACE(linkCase.link);
    opened.clear();
    answerer.ForgetAsked();
    const QString link = QString::fromLatin1(linkCase.link);
    // Each link brings up exactly one box: the question, answered with Yes, or the refusal, which
    // has only OK to answer.
    answerer.Answer({linkCase.asks ? DialogButton::Yes : DialogButton::OK});
    editor->RichEditURLClick(link);
    ASSERT_EQ(answerer.Asked().size(), 1u);
    if (linkCase.asks) {
      EXPECT_EQ(answerer.Asked()[0].text,
                QStringLiteral("Are you sure you wish to open %1 in the external Internet browser?").arg(link));
      EXPECT_EQ(opened.size(), 1);
    } else {
      EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("Could not open the given URL!"));
      EXPECT_TRUE(opened.isEmpty());
    }
  }
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::No});
  editor->RichEditURLClick(QStringLiteral("http://example.org"));
  EXPECT_TRUE(opened.isEmpty()) << "No leaves the link alone";
  // The opener is static and refers to the local list, so it must be taken out before the test
  // returns.
  TfmRichView::SetUrlOpener(nullptr);
}

TEST_F(TextEditorTest, TheKeyboardEditsUndoesFindsAndSaves) {
  PutDocument(QStringLiteral("/keys.txt"), "abc abc");
  auto editor = OpenEditor(QStringLiteral("/keys.txt"));
  editor->show();
  editor->activateWindow();
  // The action shortcuts below, such as F3, work only while the editor is the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  editor->RichEdit->setFocus();
  editor->RichEdit->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor->RichEdit, QStringLiteral(" def"));
  EXPECT_TRUE(editor->acUndo->isEnabled());
  // The four typed characters are undone as one step, which leaves the original text.
  QTest::keySequence(editor->RichEdit, QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(editor->RichEdit->toPlainText(), QStringLiteral("abc abc"));
  QTest::keyClicks(editor->RichEdit, QStringLiteral("!"));
  QTest::keySequence(editor->RichEdit, QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(SafeBytes(QStringLiteral("/keys.txt")), QByteArray("abc abc!"));

  editor->RichEdit->moveCursor(QTextCursor::Start);
  // Selects the match at 0; F3 then repeats the search from there and finds the one at 4.
  EXPECT_TRUE(editor->FindText(QStringLiteral("abc")));
  QTest::keyClick(editor->RichEdit, Qt::Key_F3);
  EXPECT_EQ(editor->RichEdit->textCursor().selectionStart(), 4);
}

TEST_F(TextEditorTest, FindShowsTheNotFoundBoxWithTheSearchedText) {
  PutDocument(QStringLiteral("/find.txt"), "one two one");
  auto editor = OpenEditor(QStringLiteral("/find.txt"));
  EXPECT_TRUE(editor->FindText(QStringLiteral("one")));
  EXPECT_EQ(editor->RichEdit->textCursor().selectionStart(), 0);
  editor->miFindNextClick();
  EXPECT_EQ(editor->RichEdit->textCursor().selectionStart(), 8);
  answerer.Answer({DialogButton::OK});
  // The matches in "one two one" are at 0 and 8. After the second the search does not start over
  // from the top, so the box appears and quotes the searched text.
  editor->miFindNextClick();
  EXPECT_EQ(answerer.AskedTexts(), QStringList({QStringLiteral("Couldn't find the text \"one\"")}));
  // Both matches are replaced although the selection is on the last one, so the replacement covers
  // the whole document and not just what follows the cursor.
  EXPECT_EQ(editor->ReplaceAll(QStringLiteral("one"), QStringLiteral("1")), 2);
  EXPECT_EQ(editor->RichEdit->toPlainText(), QStringLiteral("1 two 1"));
}

}  // namespace
