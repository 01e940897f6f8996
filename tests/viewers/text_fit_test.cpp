// The text editor, its find window, the paragraph dialog, the print preview and the tab host
// show their texts whole, in English and German, at the default font and at 13 points.
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "viewers/paragraph/paragraph.h"
#include "viewers/preview/preview.h"
#include "viewers/support/tab_owner_fixture.h"
#include "viewers/tabs/viewer_tab_host.h"
#include "viewers/text/find_dialog.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/text_viewer_entry.h"

namespace {

using namespace ViewerTesting;

// The tests' windows are all measured through Problems, and the base fixture supplies the safe,
// the file manager and the main form they are built on.
class ViewerTextFitTest : public TabOwnerTest {
 protected:
  // Waits for the window to be exposed, because a layout is settled only once it is shown. The
  // problems come back as one string, so comparing with an empty text makes a failure print them.
  static std::string Problems(QWidget* window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return TextFitProblems(window).join(u'\n').toStdString();
  }
};

TEST_F(ViewerTextFitTest, EveryViewerWindowInEveryLanguageAndFont) {
  PutDocument(QStringLiteral("/letter.rtf"), "{\\rtf1\\ansi Some words\\par}");
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    SCOPED_TRACE(scope.Name().toStdString());

    auto editor = OpenEditor(QStringLiteral("/letter.rtf"));
    editor->resize(1000, 700);
    editor->show();
    EXPECT_EQ(Problems(editor.get()), "");
    // Without this check an editor left in English would pass the German case, its shorter texts
    // fitting easily.
    if (QLatin1String(fitCase.language) == QLatin1String("de")) {
      EXPECT_EQ(editor->acSave->text(), QStringLiteral("Speichern")) << "the editor speaks the user's language";
    }

    auto* find = new TFindDialog(editor.get());
    find->ShowFor(true, QStringLiteral("words"));
    EXPECT_EQ(Problems(find), "");

    TfmParagraph paragraph;
    paragraph.show();
    EXPECT_EQ(Problems(&paragraph), "");

    TfmPreview preview;
    // Draws nothing on the pages: what is measured here is the preview window's own texts.
    preview.SetRenderer([](QPagedPaintDevice&) {});
    preview.show();
    EXPECT_EQ(Problems(&preview), "");

    mainForm = std::make_unique<TGTForm>();
    auto* layout = new QVBoxLayout(mainForm.get());
    // The layout puts the host under mainForm, which then owns and deletes it; nothing here
    // deletes it by hand.
    auto* host = new TViewerTabHost(*this, new QLabel(QStringLiteral("explorer")), mainForm.get());
    layout->addWidget(host);
    RegisterTextEditor(host->Registry());
    fileMan->RefreshList();
    host->SecureView(fileMan->Items.front());
    mainForm->resize(1000, 700);
    mainForm->show();
    EXPECT_EQ(Problems(mainForm.get()), "");
    // A tab narrower than its text would show it cut short, so each tab's width is compared with
    // the width of its text in the tab bar's own font.
    for (int index = 0; index < host->TabCount(); ++index) {
      EXPECT_GE(host->TabBar->tabRect(index).width(),
                host->TabBar->fontMetrics().horizontalAdvance(host->TabBar->tabText(index)))
          << host->TabBar->tabText(index).toStdString();
    }
    if (QLatin1String(fitCase.language) == QLatin1String("de")) {
      EXPECT_EQ(host->TabBar->tabText(0), QStringLiteral("Dateimanager"));
    }
    // The form is a member of the fixture and would outlive this pass, so it is dropped while the
    // pass's language and font still hold.
    mainForm.reset();
  }
}

}  // namespace
