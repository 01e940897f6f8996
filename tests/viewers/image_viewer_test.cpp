// The image viewer over pictures in a real safe: zoom steps and fits, browsing the folder, the
// status bar, failures of the engine and of the decoders, and Secured pictures.
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "fileman/ui/elided_label.h"
#include "viewers/image/image_decoder.h"
#include "viewers/image/image_zoom.h"
#include "viewers/image/iviewer.h"
#include "viewers/image/zoom_image_view.h"
#include "viewers/support/viewer_safe_fixture.h"

namespace {

class ImageViewerTest : public ViewerTesting::ViewerSafeTest {
 protected:
  void SetUp() override {
    ViewerSafeTest::SetUp();
    Engine().MakeDir(u"/pics");
  }
  // A shown viewer of the folder's files, starting at the named one.
  std::unique_ptr<TfmIView> Open(const QString& name, QString* error = nullptr) {
    auto viewer = std::make_unique<TfmIView>();
    viewer->resize(800, 600);
    viewer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    const auto rows = FileRows(QStringLiteral("/pics"));
    int index = 0;
    for (size_t row = 0; row < rows.size(); ++row)
      if (rows[row].Name == name) index = static_cast<int>(row);
    const QString result = viewer->OpenImages(rows, index);
    if (error) *error = result;
    return viewer;
  }
  static QString Panel(const TfmIView& viewer, int panel) {
    return panel == 4 ? viewer.NamePanel->FullText() : viewer.StatusPanels[panel]->text();
  }
};

TEST(ImageZoomTable, StepsFromTableAndFreeScales) {
  struct Case {
    int index;
    double scale;
    int in;   // percent after Zoom In
    int out;  // percent after Zoom Out
  };
  const Case cases[] = {
      {6, 1.0, 150, 50},          // at 100 % on the table
      {-1, 0.37, 50, 30},         // a fit of 37 %
      {-1, 1.0, 150, 50},         // actual size, off the table
      {-1, 150.0, 10000, 10000},  // above the table
      {-1, 0.02, 5, 5},           // below the table
      {16, 100.0, 10000, 5000},   // the last entry stays on Zoom In
      {0, 0.05, 10, 5},           // the first stays on Zoom Out
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kImageZoomTable[ImageZoomInIndex(c.index, c.scale)], c.in) << c.index << " " << c.scale;
    EXPECT_EQ(kImageZoomTable[ImageZoomOutIndex(c.index, c.scale)], c.out) << c.index << " " << c.scale;
  }
}

TEST(ImageDecoderTable, EveryListedExtensionHasAFormatAndUnknownOnesHaveNone) {
  for (const char* extension : {".psd", ".gif", ".tif", ".sgi", ".pic", ".tga", ".pcx", ".png", ".pcd", ".ppm", ".pbm",
                                ".cut", ".rla", ".psp", ".jpe", ".jfif", ".dib", ".bmp", ".JPG"})
    EXPECT_FALSE(ImageFormatForExtension(QString::fromLatin1(extension)).isEmpty()) << extension;
  EXPECT_EQ(ImageFormatForExtension(QStringLiteral(".jpg")), QByteArray("jpeg"));
  EXPECT_TRUE(ImageFormatForExtension(QStringLiteral(".txt")).isEmpty());
}

TEST_F(ImageViewerTest, ShowsThePictureWithItsStatusAndFitsItAtTheStart) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(640, 480, "png"));
  PutDocument(QStringLiteral("/pics/b.jpg"), ViewerTesting::EncodedImage(100, 50, "jpeg"));
  QString error;
  auto viewer = Open(QStringLiteral("a.png"), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(Panel(*viewer, 0), QStringLiteral("1/2"));
  EXPECT_EQ(Panel(*viewer, 3), QStringLiteral("640x480x24b"));
  EXPECT_EQ(Panel(*viewer, 4), QStringLiteral("a.png"));
  EXPECT_FALSE(Panel(*viewer, 2).isEmpty());
  // Fit Image: the whole picture fits the visible area, and the panel shows it.
  const QSize area = viewer->Viewer->VisibleArea();
  const double fit = qMin(area.width() / 640.0, area.height() / 480.0);
  EXPECT_DOUBLE_EQ(viewer->Scale(), fit);
  EXPECT_EQ(Panel(*viewer, 1), QStringLiteral("%1%").arg(ScalePercent(fit)));
  EXPECT_FALSE(viewer->acPrevImage->isEnabled());
  EXPECT_TRUE(viewer->acNextImage->isEnabled());

  viewer->acNextImage->trigger();
  EXPECT_EQ(viewer->Index, 1);
  EXPECT_EQ(Panel(*viewer, 0), QStringLiteral("2/2"));
  EXPECT_EQ(Panel(*viewer, 3), QStringLiteral("100x50x24b"));  // JPEG: the decoder's 24 bits
  EXPECT_TRUE(viewer->acPrevImage->isEnabled());
  EXPECT_FALSE(viewer->acNextImage->isEnabled());
  viewer->acNextImage->trigger();  // past the end: nothing
  EXPECT_EQ(viewer->Index, 1);
  viewer->acPrevImage->trigger();
  EXPECT_EQ(viewer->Index, 0);
}

TEST_F(ImageViewerTest, ZoomStepsFitsAndKeys) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(64, 48, "png"));
  auto viewer = Open(QStringLiteral("a.png"));
  viewer->acActualSize->trigger();
  EXPECT_DOUBLE_EQ(viewer->Scale(), 1.0);
  viewer->acZoomInExecute();
  EXPECT_DOUBLE_EQ(viewer->Scale(), 1.5);
  EXPECT_TRUE(viewer->acFreeZoom->isChecked());
  EXPECT_FALSE(viewer->acActualSize->isChecked());
  EXPECT_EQ(viewer->StatusPanels[1]->text(), QStringLiteral("150%"));
  viewer->acZoomOutExecute();
  viewer->acZoomOutExecute();
  EXPECT_DOUBLE_EQ(viewer->Scale(), 0.5);

  // A fit after a step: the next step starts from the fitted scale, not the old table position.
  viewer->acFitWidth->trigger();
  const double fitted = viewer->Viewer->VisibleArea().width() / 64.0;
  EXPECT_DOUBLE_EQ(viewer->Scale(), fitted);
  viewer->acZoomInExecute();
  EXPECT_EQ(viewer->Scale() * 100, kImageZoomTable[ImageZoomInIndex(-1, fitted)]);

  // The keys: numeric-pad slash for actual size, the Down arrow for Fit Height.
  QTest::keyClick(viewer.get(), Qt::Key_Slash, Qt::KeypadModifier);
  EXPECT_TRUE(viewer->acActualSize->isChecked());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 1.0);
  QTest::keyClick(viewer.get(), Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(viewer->Scale(), 1.5);
  QTest::keyClick(viewer.get(), Qt::Key_Down);
  EXPECT_TRUE(viewer->acFitHeight->isChecked());
  EXPECT_DOUBLE_EQ(viewer->Scale(), viewer->Viewer->VisibleArea().height() / 48.0);

  // Fits follow the view's size.
  viewer->resize(500, 450);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(viewer->Scale(), viewer->Viewer->VisibleArea().height() / 48.0);
}

TEST_F(ImageViewerTest, DraggingPansTheZoomedPicture) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(400, 400, "png"));
  auto viewer = Open(QStringLiteral("a.png"));
  viewer->acActualSize->trigger();
  for (int step = 0; step < 4; ++step) viewer->acZoomInExecute();  // 500 %: far larger than the view
  ASSERT_DOUBLE_EQ(viewer->Scale(), 5.0);
  QWidget* canvas = viewer->Viewer->widget();
  auto* bar = viewer->Viewer->horizontalScrollBar();
  bar->setValue(100);
  auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, canvas->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
  };
  send(QEvent::MouseButtonPress, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(viewer->Viewer->Dragging());
  send(QEvent::MouseMove, QPointF(470, 420), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(bar->value(), 130);  // the picture follows the pointer
  send(QEvent::MouseButtonRelease, QPointF(470, 420), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(viewer->Viewer->Dragging());
}

TEST_F(ImageViewerTest, AOnePictureFolderHasNoNavigation) {
  PutDocument(QStringLiteral("/pics/only.bmp"), ViewerTesting::EncodedImage(10, 10, "bmp"));
  auto viewer = Open(QStringLiteral("only.bmp"));
  EXPECT_EQ(viewer->StatusPanels[0]->text(), QStringLiteral("1/1"));
  EXPECT_FALSE(viewer->acPrevImage->isEnabled());
  EXPECT_FALSE(viewer->acNextImage->isEnabled());
}

TEST_F(ImageViewerTest, ADamagedOrUndecodablePictureFailsTheOpeningWithoutDividingByZero) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"broken.png", QByteArray("not a picture at all")},
      {"empty.gif", QByteArray()},
      {"photo.psd", QByteArray("8BPS")},  // a listed format Qt has no reader for
  };
  for (const Case& c : cases) {
    PutDocument(QStringLiteral("/pics/") + c.name, c.bytes);
    QString error;
    auto viewer = Open(QString::fromLatin1(c.name), &error);
    EXPECT_FALSE(error.isEmpty()) << c.name;
    // No picture: the zoom commands and fits do nothing harmful.
    viewer->acFitImage->trigger();
    viewer->acZoomInExecute();
    viewer->acZoomOutExecute();
    EXPECT_TRUE(std::isfinite(viewer->Scale()) && viewer->Scale() > 0) << c.name;
    EXPECT_EQ(viewer->StatusPanels[1]->text(), QStringLiteral("%1%").arg(ScalePercent(viewer->Scale()))) << c.name;
    Engine().Remove((QStringLiteral("/pics/") + c.name).toStdU16String());
  }
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(ImageViewerTest, AnEngineErrorIsAWarningAndTheViewerStillOpens) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(8, 8, "png"));
  auto rows = FileRows(QStringLiteral("/pics"));
  Engine().Remove(u"/pics/a.png");  // the row outlived its file
  TfmIView viewer;
  answerer.Answer({DialogButton::OK});
  EXPECT_TRUE(viewer.OpenImages(rows, 0).isEmpty());
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Warning);
  EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("No such file or directory!"));
}

TEST_F(ImageViewerTest, SecuredPicturesRefusePrintingAlsoAfterAFailedNext) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(8, 8, "png"), EFS::eaFile | EFS::eaSecured);
  PutDocument(QStringLiteral("/pics/b.png"), QByteArray("damaged"));
  auto viewer = Open(QStringLiteral("a.png"));
  EXPECT_TRUE(viewer->Secured);
  const QString refusal = QStringLiteral("This document is Secured and cannot be printed!");
  answerer.Answer({DialogButton::OK, DialogButton::OK, DialogButton::OK, DialogButton::OK});
  viewer->acPrint->trigger();
  viewer->acPrintPreview->trigger();
  // The damaged next picture leaves the Secured one on display, with its mark.
  viewer->acNextImage->trigger();
  EXPECT_EQ(viewer->Index, 0);
  EXPECT_TRUE(viewer->Secured);
  viewer->acPrint->trigger();
  ASSERT_EQ(answerer.Asked().size(), 4u);
  EXPECT_EQ(answerer.Asked()[0].text, refusal);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_EQ(answerer.Asked()[1].text, refusal);
  EXPECT_NE(answerer.Asked()[2].text, refusal);  // the decoder's failure
  EXPECT_EQ(answerer.Asked()[3].text, refusal);
}

TEST_F(ImageViewerTest, ShortcutsAreSilentWhileSuspended) {
  PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(8, 8, "png"));
  PutDocument(QStringLiteral("/pics/b.png"), ViewerTesting::EncodedImage(8, 8, "png"));
  auto viewer = Open(QStringLiteral("a.png"));
  viewer->SuspendActions();
  QTest::keyClick(viewer.get(), Qt::Key_PageDown);
  EXPECT_EQ(viewer->Index, 0);
  viewer->ResumeActions();
  QTest::keyClick(viewer.get(), Qt::Key_PageDown);
  EXPECT_EQ(viewer->Index, 1);
  // The menu bar can be lent to another window.
  EXPECT_NE(viewer->DetachMenu(), nullptr);
}

}  // namespace
