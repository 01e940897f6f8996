// The image viewer, the PDF viewer with its password prompt and the media player show their
// texts whole, in English and German, at the default font and at 13 points, over a file with a
// long name.
#include <QLineEdit>
#include <QTest>

#include "ui/core/translation.h"
#include "ui/support/modal_driver.h"
#include "ui/support/text_fit.h"
#include "viewers/image/iviewer.h"
#include "viewers/media/movie_control.h"
#include "viewers/media/moviedlg.h"
#include "viewers/support/media_builder.h"
#include "viewers/support/pdf_builder.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/pdf/password_query.h"
#include "viewers/pdf/pdfviewer.h"

namespace {

class MediaTextFitTest : public ViewerTesting::ViewerSafeTest {
 protected:
  // Waits until the window is exposed, because layouts get their final sizes when it is shown. The
  // problems come back as one text, so a failed comparison with "" prints each of them.
  static std::string Problems(QWidget* window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return TextFitProblems(window).join(u'\n').toStdString();
  }
};

TEST_F(MediaTextFitTest, EveryViewerInEveryLanguageAndFont) {
  Engine().MakeDir(u"/pics");
  // The viewer finds the decoder by the file's extension, so the long name has to end in an image
  // extension.
  const QString name = QString(LongFileName()).replace(QStringLiteral(".docx"), QStringLiteral(".png"));
  PutDocument(QStringLiteral("/pics/") + name, ViewerTesting::EncodedImage(300, 200, "png"));
  ViewerTesting::PdfSpec spec;
  spec.pages = {QSizeF(300, 400), QSizeF(300, 400)};
  // The long name is also an outline title, so the PDF viewer's outline has a long text to show.
  spec.outline = {{LongFileName(), 2, {}}};
  PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf(spec));
  PutDocument(QStringLiteral("/tone.wav"), ViewerTesting::BuildWav(2000));
  PrepareMediaBackend();
  // Asked once before the loop: without a media backend only the player is left out, and the other
  // windows are still checked.
  const bool media = MediaBackendAvailable();

  for (const FitCase& fitCase : kFitCases) {
    // Comes before the windows of each round, which pick up language and font when they are made.
    // They are destroyed in reverse order, so all of them are gone before the scope gives back
    // English and the default font.
    FitCaseScope scope(fitCase);
    const std::string caseName = scope.Name().toStdString();

    TfmIView image;
    image.resize(700, 560);
    image.show();
    ASSERT_TRUE(image.OpenImages(FileRows(QStringLiteral("/pics")), 0).isEmpty());
    EXPECT_EQ(Problems(&image), "") << "image viewer, " << caseName;

    TfmPDFView pdf;
    pdf.resize(800, 600);
    pdf.show();
    ASSERT_TRUE(pdf.OpenDocument(OpenSafeStream(QStringLiteral("/doc.pdf")), false).isEmpty());
    EXPECT_EQ(Problems(&pdf), "") << "PDF viewer, " << caseName;

    // The prompt shows the texts it is handed, so they are translated here, inside the scope;
    // translated before the loop they would stay English in the German rounds.
    TPasswordQuery query(Translation::Translate("Enter Password"),
                         Translation::Translate("This document is protected. Please enter the Open Password:"),
                         QString());
    query.show();
    EXPECT_EQ(Problems(&query), "") << "password, " << caseName;

    if (media) {
      TfmMovie movie;
      ASSERT_TRUE(movie.OpenMovie(OpenSafeStream(QStringLiteral("/tone.wav")), QStringLiteral("tone.wav")).isEmpty());
      movie.btPlayClick();
      // Pausing right after the start keeps playback from moving on while the texts are measured.
      movie.btPauseClick();
      movie.show();
      EXPECT_EQ(Problems(&movie), "") << "media player, " << caseName;
    }
  }
}

TEST_F(MediaTextFitTest, ThePasswordPromptAnswersItsKeys) {
  TPasswordQuery query(QStringLiteral("Enter Password"), QStringLiteral("Password:"), QStringLiteral("old"));
  // show() returns at once, unlike exec(), so the test can send the keys itself and read result()
  // after the dialog has closed.
  query.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&query));
  EXPECT_EQ(query.Edit->selectedText(), QStringLiteral("old"));  // typing replaces the preset value
  // Goes to the edit field as a user's typing would; if the preset were not selected, the text
  // would end up as a mix such as "oldnew".
  QTest::keyClicks(query.Edit, QStringLiteral("new"));
  QTest::keyClick(query.Edit, Qt::Key_Return);
  EXPECT_EQ(query.result(), QDialog::Accepted);
  EXPECT_EQ(query.Edit->text(), QStringLiteral("new"));

  // Return has already closed the first prompt, so Escape is tried on a fresh one.
  TPasswordQuery cancelled(QStringLiteral("Enter Password"), QStringLiteral("Password:"), QString());
  cancelled.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancelled));
  QTest::keyClick(cancelled.Edit, Qt::Key_Escape);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

}  // namespace
