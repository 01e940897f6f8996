// The screens program of the image viewer, the PDF viewer and the media player
// (ui/support/screens_program.h), each over a file of a real safe.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>

#include "ui/core/translation.h"
#include "ui/support/screens_program.h"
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

// A real safe with a picture, a PDF and two media files, made as the window tests make theirs.
class ScreenSafe : public TFixtureOutsideTest<ViewerTesting::ViewerSafeTest> {
 public:
  ScreenSafe() {
    Engine().MakeDir(u"/pics");
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    // The yellow disc gives the picture a visible shape, and end() detaches the painter before the
    // image is encoded below.
    QPainter painter(&picture);
    painter.setBrush(QColor(240, 200, 60));
    painter.drawEllipse(QRect(140, 60, 200, 200));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    // The borrowed long name has its .docx ending replaced, so the extension matches the PNG bytes
    // stored under it.
    const QString name = QString(LongFileName()).replace(QStringLiteral(".docx"), QStringLiteral(".png"));
    PutDocument(QStringLiteral("/pics/") + name, png);
    PutDocument(QStringLiteral("/pics/second.jpg"), ViewerTesting::EncodedImage(64, 64, "jpeg"));
    ViewerTesting::PdfSpec spec;
    spec.pages = {QSizeF(300, 400), QSizeF(300, 400), QSizeF(400, 300)};
    // Each entry is a title, a page counted from 1 and its children: Annex A nests under Contract
    // and goes to page 2, while Signatures goes to the wide third page.
    spec.outline = {{QStringLiteral("Contract"), 1, {{QStringLiteral("Annex A"), 2, {}}}},
                    {QStringLiteral("Signatures"), 3, {}}};
    PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf(spec));
    // The first argument is milliseconds, so this tone lasts 42 seconds and is still near its
    // start when Player() pauses it.
    PutDocument(QStringLiteral("/tone.wav"), ViewerTesting::BuildWav(42000));
    // 20 frames at 10 per second make a clip of 2 seconds, longer than the 1.2 seconds Player()
    // lets it run.
    PutDocument(QStringLiteral("/clip.avi"), ViewerTesting::BuildAvi(320, 240, 20, 10));
  }
  // These two forward to protected members of the fixture, which the free functions below could
  // not call themselves.
  std::vector<TFileManRecord> Pictures() { return FileRows(QStringLiteral("/pics")); }
  std::unique_ptr<EFS::TEFStream> Stream(const QString& path) { return OpenSafeStream(path); }
};

std::unique_ptr<ScreenSafe> safe;

// The safe is built by the first screen that needs a document; the password screen never calls
// this and so needs no container.
ScreenSafe& Safe() { return MadeOnFirstUse(safe); }

std::unique_ptr<QWidget> ImageViewer() {
  auto viewer = std::make_unique<TfmIView>();
  viewer->resize(760, 560);
  viewer->show();
  viewer->OpenImages(Safe().Pictures(), 0);
  return viewer;
}

std::unique_ptr<QWidget> PdfViewer() {
  auto viewer = std::make_unique<TfmPDFView>();
  viewer->resize(860, 620);
  viewer->show();
  viewer->OpenDocument(Safe().Stream(QStringLiteral("/doc.pdf")), false);
  return viewer;
}

std::unique_ptr<QWidget> Password() {
  auto query = std::make_unique<TPasswordQuery>(
      Translation::Translate("Enter Password"),
      Translation::Translate("This document is protected. Please enter the Open Password:"), QStringLiteral("secret"));
  query->show();
  return query;
}

// The path is absolute within the safe, and mid(1) drops its leading slash for the title:
// "/tone.wav" becomes "tone.wav". Without a back end the window is still shown, but with no medium
// loaded.
std::unique_ptr<QWidget> Player(const QString& path) {
  PrepareMediaBackend();
  auto window = std::make_unique<TfmMovie>();
  window->setWindowTitle(window->windowTitle() + QStringLiteral(" - ") + path.mid(1));
  if (MediaBackendAvailable()) window->OpenMovie(Safe().Stream(path), path.mid(1));
  window->show();
  window->btPlayClick();
  QTest::qWait(1200);
  window->btPauseClick();
  // Pausing stops the window's timer, so one tick is made by hand to bring the display up to the
  // paused position.
  window->TimerTick();
  return window;
}

TScreens Screens() {
  return {
      {QStringLiteral("image-viewer"), ImageViewer},
      {QStringLiteral("pdf-viewer"), PdfViewer},
      {QStringLiteral("pdf-password"), Password},
      {QStringLiteral("media-audio"), [] { return Player(QStringLiteral("/tone.wav")); }},
      {QStringLiteral("media-video"), [] { return Player(QStringLiteral("/clip.avi")); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The last callback lets the safe be destroyed before main returns instead of during static
  // destruction.
  return RunScreensProgram(argc, argv, {Screens, nullptr, [] { safe.reset(); }});
}
