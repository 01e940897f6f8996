// The PDF viewer over documents in a real safe: pages, the page box, zoom steps, resolutions and
// fits, bookmarks, the open password, failures and Secured documents.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>

#include "ui/core/translation.h"
#include "ui/support/modal_driver.h"
#include "viewers/image/zoom_image_view.h"
#include "viewers/support/pdf_builder.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/pdf/password_query.h"
#include "viewers/pdf/pdf_zoom.h"
#include "viewers/pdf/pdfviewer.h"

namespace {

using ViewerTesting::PdfSpec;

class PdfViewerTest : public ViewerTesting::ViewerSafeTest {
 protected:
  // Writes the document as /doc.pdf, shows a viewer and opens the file in it. The window is
  // exposed first, so that its views have their real sizes. The result of the opening goes to the
  // caller only through error; a test that passes none does not check it here. The path is fixed,
  // so a test that calls this repeatedly removes the file between calls.
  std::unique_ptr<TfmPDFView> Open(const PdfSpec& spec, QString* error = nullptr, bool secured = false,
                                   const std::function<void()>& beforeOpening = {}) {
    PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf(spec));
    auto viewer = std::make_unique<TfmPDFView>();
    viewer->resize(900, 700);
    viewer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    // Runs at the last moment before the opening, for handlers that must be waiting when
    // OpenDocument shows a modal dialog.
    if (beforeOpening) beforeOpening();
    const QString result = viewer->OpenDocument(OpenSafeStream(QStringLiteral("/doc.pdf")), secured);
    if (error) *error = result;
    return viewer;
  }
  // Each page is 72 points wider than the one before, so the width of the rendered image tells
  // which page is shown: 96, 192 and 288 pixels for the first three at 96 dpi.
  static PdfSpec Pages(int count) {
    PdfSpec spec;
    // A default PdfSpec already has a page, which would otherwise be counted as well.
    spec.pages.clear();
    for (int page = 0; page < count; ++page) spec.pages.append(QSizeF(72 + 72 * page, 144));
    return spec;
  }
};

TEST(PdfZoom, StepsResolutionsAndFits) {
  struct Step {
    int index;
    int zoom;
    int in;
    int out;
  };
  // Index -1 stands for a zoom that is no step of the table, where the neighbours are found from
  // the zoom itself: 37 goes in to 50 and out to 25. Beyond the ends both directions give the
  // nearest end, so 1000 yields 300 either way and 10 yields 25.
  for (const Step s : {Step{2, 100, 150, 50}, Step{-1, 37, 50, 25}, Step{5, 300, 300, 200}, Step{0, 25, 50, 25},
                       Step{-1, 1000, 300, 300}, Step{-1, 10, 25, 25}}) {
    EXPECT_EQ(kPdfZoomTable[PdfZoomInIndex(s.index, s.zoom)], s.in) << s.zoom;
    EXPECT_EQ(kPdfZoomTable[PdfZoomOutIndex(s.index, s.zoom)], s.out) << s.zoom;
  }
  // The resolution is 96 dpi scaled by the zoom: 150 % gives 144 and 25 % gives 24.
  EXPECT_EQ(PdfZoomResolution(100), 96);
  EXPECT_EQ(PdfZoomResolution(150), 144);
  EXPECT_EQ(PdfZoomResolution(25), 24);
  // A point is 1/72 inch, so 72 x 144 points are 1 x 2 inches, or 96 x 192 pixels at 96 dpi.
  EXPECT_EQ(PdfPagePixels(QSizeF(72, 144), 96), QSize(96, 192));
  // Fits stay within the table, however small or large the room.
  EXPECT_EQ(PdfFitZoom(400, 800), 50);
  // The arguments are the room and the page's size at 100 %. 10 / 800 would be 1.25 %, raised to
  // 25, and 5000 / 96 would be over 5000 %, lowered to 300.
  EXPECT_EQ(PdfFitZoom(10, 800), 25);
  EXPECT_EQ(PdfFitZoom(5000, 96), 300);
  // A page size of zero gives 100 % instead of a division by zero.
  EXPECT_EQ(PdfFitZoom(100, 0), 100);
}

TEST_F(PdfViewerTest, OpensOnTheFirstPageAndTurnsPages) {
  QString error;
  auto viewer = Open(Pages(3), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(viewer->PageCount(), 3);
  EXPECT_EQ(viewer->edPage->text(), QStringLiteral("1 of 3"));
  EXPECT_EQ(viewer->Viewer->Image().size(), QSize(96, 192));  // 72 x 144 points at 96 dpi
  EXPECT_EQ(viewer->PageWidth100, 96);
  EXPECT_FALSE(viewer->acFirstPage->isEnabled());
  EXPECT_FALSE(viewer->acPrevPage->isEnabled());
  EXPECT_TRUE(viewer->acNextPage->isEnabled());
  EXPECT_TRUE(viewer->acLastPage->isEnabled());
  EXPECT_FALSE(viewer->BookmarkPanel->isVisible());  // no outline, no panel

  QTest::keyClick(viewer.get(), Qt::Key_Right);
  EXPECT_EQ(viewer->Page, 2);
  // The second page is 144 points wide, so 192 pixels prove that the page was rendered and not
  // just its number changed.
  EXPECT_EQ(viewer->Viewer->Image().width(), 192);
  QTest::keyClick(viewer.get(), Qt::Key_End);
  EXPECT_EQ(viewer->edPage->text(), QStringLiteral("3 of 3"));
  EXPECT_FALSE(viewer->acNextPage->isEnabled());
  EXPECT_FALSE(viewer->acLastPage->isEnabled());
  QTest::keyClick(viewer.get(), Qt::Key_Left);
  EXPECT_EQ(viewer->Page, 2);
  QTest::keyClick(viewer.get(), Qt::Key_Home);
  EXPECT_EQ(viewer->Page, 1);

  // The page box follows a change of language.
  Translation::UseLanguage(QStringLiteral("de"));
  // The page must survive the change: the box is written anew in the new language, still on page
  // 1.
  viewer->Retranslate();
  EXPECT_EQ(viewer->edPage->text(), QStringLiteral("1 von 3"));
  EXPECT_EQ(viewer->acNextPage->text(), QStringLiteral("Nächste Seite"));
}

TEST_F(PdfViewerTest, TheWheelScrollsThePageDownAndSidewaysWithShift) {
  auto viewer = Open(PdfSpec());                                   // a letter page
  // Three steps go 100, 150, 200, 300 and the other two stay there. A letter page is then 2448 x
  // 3168 pixels, well beyond the 900 x 700 window.
  for (int step = 0; step < 5; ++step) viewer->acZoomInExecute();  // 300 %: larger than the view both ways
  QScrollBar* down = viewer->Viewer->verticalScrollBar();
  QScrollBar* across = viewer->Viewer->horizontalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  QWidget* page = viewer->Viewer->viewport();
  const QPointF at(20, 20);
  // An angle of -120 is one wheel notch towards the user.
  QWheelEvent backward(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
  // sendEvent delivers the event before it returns, so the scroll bars can be read on the next
  // line.
  QCoreApplication::sendEvent(page, &backward);
  EXPECT_GT(down->value(), 0);
  EXPECT_EQ(across->value(), 0);
  // The angle is the same vertical one as before; Shift alone turns it into a sideways movement.
  QWheelEvent sideways(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                       Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(page, &sideways);
  EXPECT_GT(across->value(), 0);
}

TEST_F(PdfViewerTest, APageOfItsOwnDisablesEveryPageCommand) {
  // A single page is both the first and the last, so the commands in both directions are off.
  auto viewer = Open(Pages(1));
  for (QAction* action : {viewer->acFirstPage, viewer->acPrevPage, viewer->acNextPage, viewer->acLastPage})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(PdfViewerTest, ThePageBoxTakesOnlyAPageNumberOfTheDocument) {
  auto viewer = Open(Pages(3));
  viewer->edPage->setText(QStringLiteral("2"));
  viewer->edPageEnter();
  EXPECT_EQ(viewer->Page, 2);
  EXPECT_EQ(viewer->edPage->text(), QStringLiteral("2 of 3"));
  // 0 and 4 lie just outside the range 1 to 3. "2 of 3" is the text the box itself shows, yet it
  // is refused as input because it is not a plain number.
  for (const char* text : {"0", "4", "2 of 3", "abc", ""}) {
    // The answer is queued before the entry is made, since the message box appears inside
    // edPageEnter().
    answerer.Answer({DialogButton::OK});
    viewer->edPage->setText(QString::fromLatin1(text));
    viewer->edPageEnter();
    EXPECT_EQ(viewer->Page, 2) << text;
    EXPECT_EQ(viewer->edPage->text(), QStringLiteral("2 of 3")) << text;
  }
  // One box for each of the five refused texts, and none for the accepted "2" before them.
  ASSERT_EQ(answerer.Asked().size(), 5u);
  EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("Please enter a valid Page Number!"));
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
}

TEST_F(PdfViewerTest, ZoomRendersAtTheZoomsResolutionAndFitsStayInTheTable) {
  PdfSpec spec;
  // The second page is 100 inches tall, which no window here can fit even at the smallest zoom.
  spec.pages = {QSizeF(72, 144), QSizeF(72, 7200)};
  auto viewer = Open(spec);
  viewer->acZoomInExecute();
  EXPECT_EQ(viewer->Zoom, 150);
  EXPECT_EQ(viewer->Viewer->Image().size(), QSize(144, 288));
  for (int step = 0; step < 5; ++step) viewer->acZoomInExecute();
  EXPECT_EQ(viewer->Zoom, 300);
  // There are only five steps from 300 down to 25; the extra ones check that the zoom stops there.
  for (int step = 0; step < 8; ++step) viewer->acZoomOutExecute();
  EXPECT_EQ(viewer->Zoom, 25);
  EXPECT_EQ(viewer->Viewer->Image().size(), QSize(24, 48));

  // A small page in a large window: the fit never goes above the table's largest step.
  viewer->resize(1800, 1000);
  // The resize has to reach the views before a fit is calculated from their size.
  QCoreApplication::processEvents();
  viewer->acActualSize->trigger();
  viewer->acFitWidth->trigger();
  // The page is 96 pixels wide at 100 %, so filling a window of 1800 would take far more than 300
  // %.
  EXPECT_EQ(viewer->Zoom, 300);
  // After a fit, Zoom In starts from the fitted zoom.
  viewer->acFitPage->trigger();
  // The fitted zoom depends on the room left in the window, so it is read back and the next step
  // is calculated from it. Index -1 makes the search start from that zoom instead of from an
  // earlier table position.
  const int fitted = viewer->Zoom;
  viewer->acZoomInExecute();
  EXPECT_EQ(viewer->Zoom, kPdfZoomTable[PdfZoomInIndex(-1, fitted)]);
  // A very tall page: never below the smallest.
  viewer->acLastPage->trigger();
  viewer->acActualSize->trigger();
  // 7200 points are 9600 pixels at 100 %, so a window 1000 pixels high would need about 10 %.
  viewer->acFitHeight->trigger();
  EXPECT_EQ(viewer->Zoom, 25);
}

TEST_F(PdfViewerTest, BookmarksListTheOutlineAndGoToTheirPages) {
  PdfSpec spec = Pages(3);
  spec.outline = {{QStringLiteral("Chapter One"), 1, {{QStringLiteral("Section 1.1"), 2, {}}}},
                  {QStringLiteral("Chapter Two"), 3, {}},
                  {QStringLiteral("Nowhere"), 0, {}}};
  auto viewer = Open(spec);
  EXPECT_TRUE(viewer->BookmarkPanel->isVisible());
  QTreeWidget* tree = viewer->tvBookMarks;
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Chapter One"));
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  QTreeWidgetItem* section = tree->topLevelItem(0)->child(0);
  EXPECT_EQ(section->text(0), QStringLiteral("Section 1.1"));

  // The signal is emitted directly, so the test does not depend on where the tree draws its rows.
  emit tree->itemClicked(section, 0);
  EXPECT_EQ(viewer->Page, 2);
  emit tree->itemClicked(tree->topLevelItem(1), 0);
  EXPECT_EQ(viewer->Page, 3);
  emit tree->itemClicked(tree->topLevelItem(2), 0);  // points nowhere: nothing
  EXPECT_EQ(viewer->Page, 3);
  EXPECT_EQ(viewer->edPage->text(), QStringLiteral("3 of 3"));
}

TEST_F(PdfViewerTest, TheOpenPasswordIsAskedOnce) {
  PdfSpec spec = Pages(2);
  spec.userPassword = "secret";
  struct Case {
    const char* name;
    bool accept;
    const char* password;
    const char* error;  // empty: opened
  };
  const Case cases[] = {
      {"right password", true, "secret", ""},
      {"wrong password", true, "guess", "The Password you've entered is invalid!"},
      {"cancelled", false, "", "You have to first enter a valid Password to Open this document!"},
  };
  for (const Case& c : cases) {
    bool asked = false;
    // Runs as beforeOpening, because the password dialog blocks inside OpenDocument and its
    // handler must already be registered. The captured case and flag both outlive that call.
    auto answer = [&] {
      WhenModalShown<TPasswordQuery>([&](TPasswordQuery& query) {
        asked = true;
        EXPECT_EQ(query.windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_EQ(query.Prompt->text(), QStringLiteral("This document is protected. Please enter the Open Password:"));
        EXPECT_EQ(query.Edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(query.Edit->maxLength(), 255);
        query.Edit->setText(QString::fromLatin1(c.password));
        if (c.accept)
          query.OK->click();
        else
          query.Cancel->click();
      });
    };
    QString error;
    auto viewer = Open(spec, &error, false, answer);
    // Without this check a viewer that never asked would skip every expectation inside the handler
    // unnoticed.
    EXPECT_TRUE(asked) << c.name;
    // The handler is set up for one dialog only: a wrong password ends the opening with an error
    // instead of a second question.
    EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.name;
    if (error.isEmpty()) {
      EXPECT_EQ(viewer->PageCount(), 2) << c.name;
    }
    // The viewer goes first, since the engine refuses to remove a file that is still open. The
    // removal clears the path for the next case.
    viewer.reset();
    Engine().Remove(u"/doc.pdf");
  }
}

TEST_F(PdfViewerTest, AFileThatIsNoPdfFailsTheOpening) {
  // The header is that of a PDF, but no objects or page tree follow, so the content has to be read
  // to find the failure.
  PutDocument(QStringLiteral("/doc.pdf"), QByteArray("%PDF-1.4 and then nothing useful"));
  TfmPDFView viewer;
  EXPECT_EQ(viewer.OpenDocument(OpenSafeStream(QStringLiteral("/doc.pdf")), false),
            QStringLiteral("Unable to Open the document!"));
}

TEST_F(PdfViewerTest, AnEngineErrorWhileLoadingGivesTheEnginesText) {
  PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf(Pages(1)));
  auto stream = OpenSafeStream(QStringLiteral("/doc.pdf"));
  Engine().Close(stream->Handle());  // every read of the stream now fails in the engine
  TfmPDFView viewer;
  const QString error = viewer.OpenDocument(std::move(stream), false);
  EXPECT_FALSE(error.isEmpty());
  // The exact text belongs to the engine and is not fixed here; it only has to differ from the
  // viewer's general message.
  EXPECT_NE(error, QStringLiteral("Unable to Open the document!"));
}

TEST_F(PdfViewerTest, ClosingTheViewerReleasesTheFile) {
  {
    auto viewer = Open(Pages(1));
    // The open viewer holds the stream, so the removal throws. The end of the block destroys the
    // viewer, and the same call then succeeds.
    EXPECT_THROW(Engine().Remove(u"/doc.pdf"), EFS::EFException);
  }
  EXPECT_TRUE(Engine().Remove(u"/doc.pdf"));
}

TEST_F(PdfViewerTest, SecuredDocumentsRefusePrintingAndPreviewIsOff) {
  QString error;
  // The last argument marks the document as Secured; this must not stop it from being opened and
  // viewed.
  auto viewer = Open(Pages(1), &error, true);
  ASSERT_TRUE(error.isEmpty());
  answerer.Answer({DialogButton::OK});
  // Triggering a disabled action does nothing, so the message also proves that Print stays enabled
  // and refuses when used, whereas Print Preview is disabled outright.
  viewer->acPrint->trigger();
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("This document is Secured and cannot be printed!"));
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_FALSE(viewer->acPrintPreview->isEnabled());
}

}  // namespace
