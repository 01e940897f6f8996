// The screens program of the text viewers (ui/support/screens_program.h), over a real safe.
#include <QLabel>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/core/translation.h"
#include "ui/rtf/rtf.h"
#include "ui/support/screens_program.h"
#include "viewers/paragraph/paragraph.h"
#include "viewers/preview/preview.h"
#include "viewers/support/tab_owner_fixture.h"
#include "viewers/tabs/viewer_tab_host.h"
#include "viewers/text/find_dialog.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"
#include "viewers/text/text_viewer_entry.h"

namespace {

// A real safe with a letter in rich text and a note in plain text, made as the window tests
// make theirs; it also stands in for the main window around the tab host.
class ScreenSafe : public TFixtureOutsideTest<ViewerTesting::TabOwnerTest> {
 public:
  // The note is stored in 8 bits with CRLF line ends: its accented letter is the single byte E9,
  // not UTF-8.
  ScreenSafe() {
    PutDocument(QStringLiteral("/Letter.rtf"), Letter());
    PutDocument(QStringLiteral("/Notes.txt"), "Shopping list\r\n- bread\r\n- caf\xe9 beans\r\n");
  }
  // The windows go first, while the fixture they were built on is still whole; mainForm is a
  // member of the base class and would otherwise last into its destruction.
  ~ScreenSafe() override {
    mainForm.reset();
    findOwner.reset();
  }

  // Builds the letter in a QTextDocument and returns it as RTF. It is static, so Preview can use
  // the same letter without opening a safe.
  static QByteArray Letter() {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat title;
    title.setFontPointSize(18);
    title.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("Quarterly figures"), title);
    // The empty block format ends the centring; a block inserted without a format would take over
    // that of the title.
    cursor.insertBlock(QTextBlockFormat());
    // The explicit empty format is needed here, since text inserted without one would go on in the
    // title's bold 18 points.
    cursor.insertText(QStringLiteral("The numbers below stay inside the safe; "), QTextCharFormat());
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("nothing is written to the disk."), italic);
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    // Starts a new block as the first item of the list.
    cursor.insertList(list);
    cursor.insertText(QStringLiteral("Revenue up 4%"), QTextCharFormat());
    // Inserted without a format, the block copies the one before it and so becomes the second item
    // of the same list.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Costs flat"));
    return Rtf::WriteDocument(document);
  }

  // The caller owns the editor it gets, which is already shown.
  std::unique_ptr<QWidget> Editor(const QString& path) {
    auto editor = OpenEditor(path);
    editor->resize(900, 600);
    editor->show();
    return editor;
  }

  // The dialog is made without a parent, so the returned pointer can own it. The editor opened
  // beside it is kept in findOwner, where a later call replaces it.
  std::unique_ptr<QWidget> Find() {
    auto editor = OpenEditor(QStringLiteral("/Letter.rtf"));
    auto* find = new TFindDialog(nullptr);
    find->ShowFor(true, QStringLiteral("figures"));
    findOwner = std::move(editor);
    return std::unique_ptr<QWidget>(find);
  }

  // Returns null because the window stays in mainForm; main passes a separate function that
  // fetches it from there.
  std::unique_ptr<QWidget> Tabs() {
    mainForm = std::make_unique<TGTForm>();
    mainForm->setWindowTitle(QStringLiteral("Tarvix(tm) Kelvane"));
    auto* layout = new QVBoxLayout(mainForm.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QMenuBar(mainForm.get());
    menu->addMenu(QStringLiteral("File"));
    layout->setMenuBar(menu);
    mainForm->SaveMenu();
    auto* host = new TViewerTabHost(*this, new QLabel(QStringLiteral("explorer")), mainForm.get());
    layout->addWidget(host);
    RegisterTextEditor(host->Registry());
    fileMan->RefreshList();
    // Items has been filled by RefreshList just above, and the text editor is registered before
    // the host is asked to view the first row.
    for (const TFileManRecord& row : fileMan->Items) host->SecureView(row);
    mainForm->resize(1000, 650);
    mainForm->show();
    return nullptr;
  }

  using TabOwnerTest::mainForm;
  // Keeps the editor opened by Find alive after that method returns.
  std::unique_ptr<QWidget> findOwner;
};

// Held by pointer so that main can pass a function that ends the safe, instead of leaving it to
// the destruction of static objects.
std::unique_ptr<ScreenSafe> safe;

// The editor, find and tab screens come through here and so share one safe.
ScreenSafe& Safe() { return MadeOnFirstUse(safe); }

// Shows the letter after a round trip through RTF, with the button for several pages pressed
// before the window appears. Returns null if the letter cannot be read back.
std::unique_ptr<QWidget> Preview() {
  auto preview = std::make_unique<TfmPreview>();
  QTextDocument document;
  if (!Rtf::ReadDocument(ScreenSafe::Letter(), document)) return nullptr;
  preview->SetRenderer([&document](QPagedPaintDevice& device) { document.print(&device); });
  preview->tbMultiple->click();
  preview->resize(900, 600);
  preview->show();
  return preview;
}

// Fills the dialog from a block format with a left margin of 96 and a top margin of 16; the other
// properties keep their defaults.
std::unique_ptr<QWidget> Paragraph() {
  auto dialog = std::make_unique<TfmParagraph>();
  QTextBlockFormat block;
  block.setLeftMargin(96);
  block.setTopMargin(16);
  dialog->Fill(block);
  dialog->show();
  return dialog;
}

// Pairs each screen's name with the function that makes it. The functions run only when called, so
// building this table opens no safe.
TScreens Screens() {
  return {
      {QStringLiteral("text-editor"), [] { return Safe().Editor(QStringLiteral("/Letter.rtf")); }},
      {QStringLiteral("text-editor-plain"), [] { return Safe().Editor(QStringLiteral("/Notes.txt")); }},
      {QStringLiteral("find"), [] { return Safe().Find(); }},
      {QStringLiteral("paragraph"), Paragraph},
      {QStringLiteral("print-preview"), Preview},
      {QStringLiteral("viewer-tabs"), [] { return Safe().Tabs(); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The tab host's screen shows the stand-in main window the safe keeps.
  return RunScreensProgram(argc, argv,
                           {Screens, [] { return static_cast<QWidget*>(Safe().mainForm.get()); }, [] { safe.reset(); }});
}
