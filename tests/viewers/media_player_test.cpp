// The media player over short media files written into a real safe: loading from the stream,
// the window's size for audio and video, the time label, the volume scale, and the stream
// released when the window goes or the medium cannot be played. Qt's media back end may be
// missing where the tests run (no FFmpeg plug-in); the tests that need it then skip, saying so.
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>

#include "viewers/media/media_units.h"
#include "viewers/media/movie_control.h"
#include "viewers/media/moviedlg.h"
#include "viewers/support/media_builder.h"
#include "viewers/support/viewer_safe_fixture.h"

namespace {

class MediaPlayerTest : public ViewerTesting::ViewerSafeTest {
 protected:
  static bool BackendAvailable() {
    PrepareMediaBackend();
    if (!MediaBackendAvailable()) return false;
    QMediaPlayer probe;
    return probe.isAvailable();
  }
  // The window over a file of the safe; an empty error when it opened.
  std::unique_ptr<TfmMovie> Open(const QString& path, const QByteArray& bytes, QString& error) {
    PutDocument(path, bytes);
    auto window = std::make_unique<TfmMovie>();
    error = window->OpenMovie(OpenSafeStream(path), path.section(QLatin1Char('/'), -1));
    return window;
  }
};

TEST(MediaUnits, TimeLabelAndVolumeScale) {
  EXPECT_EQ(FormatDuration(7), QStringLiteral("00:00:07"));
  EXPECT_EQ(FormatDuration(187), QStringLiteral("00:03:07"));
  EXPECT_EQ(FormatDuration(3723), QStringLiteral("01:02:03"));
  struct Case {
    int position;
    int hundredths;
  };
  for (const Case c : {Case{0, -10000}, Case{100, 0}, Case{50, -602}, Case{10, -2000}, Case{1, -4000}})
    EXPECT_EQ(VolumeToDirectShow(c.position), c.hundredths) << c.position;
  EXPECT_FLOAT_EQ(DirectShowToLinear(-10000), 0.0f);
  EXPECT_FLOAT_EQ(DirectShowToLinear(0), 1.0f);
  EXPECT_NEAR(DirectShowToLinear(-2000), 0.1f, 1e-6);
}

TEST_F(MediaPlayerTest, AControlWithNothingOpenDoesNothing) {
  TMovieControl control;
  control.Run();
  control.Pause();
  control.Stop();
  control.SetPosition(3);
  control.SetVolume(-602);
  control.SetFullScreen(true);
  EXPECT_EQ(control.GetDuration(), 0.0);
  EXPECT_EQ(control.GetVideoWidth(), 0);
  EXPECT_FALSE(control.HoldsStream());
}

TEST_F(MediaPlayerTest, AWavLoadsAsAudioAndTheWindowIsItsControls) {
  if (!BackendAvailable()) GTEST_SKIP() << "Qt Multimedia has no media back end here";
  QString error;
  auto window = Open(QStringLiteral("/tone.wav"), ViewerTesting::BuildWav(3000), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_NEAR(window->Control->GetDuration(), 3.0, 0.1);
  EXPECT_EQ(window->TrackBar->maximum(), 3);
  EXPECT_EQ(window->VolumeBar->value(), 50);
  EXPECT_EQ(window->Control->Volume(), -602);
  EXPECT_EQ(window->lbTime->text(), QStringLiteral("00:00:00 / 00:00:03"));
  EXPECT_FALSE(window->Control->HasVideo());
  // Audio alone: the window is the tool panel and cannot be resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->height(), window->ToolPanel->height());

  window->VolumeBar->setValue(0);
  EXPECT_EQ(window->Control->Volume(), -10000);
  window->VolumeBar->setValue(100);
  EXPECT_EQ(window->Control->Volume(), 0);

  window->btPlayClick();
  EXPECT_EQ(window->lbStatus->text(), QStringLiteral("Playing"));
  EXPECT_TRUE(window->btPlay->isChecked());
  window->btPauseClick();
  EXPECT_EQ(window->lbStatus->text(), QStringLiteral("Paused"));
  EXPECT_FALSE(window->Timer->isActive());
  window->btStopClick();
  EXPECT_EQ(window->lbStatus->text(), QStringLiteral("Stopped"));
  EXPECT_EQ(window->TrackBar->value(), 0);

  // Moving the bar seeks; the timer's own updates do not.
  window->TrackBar->setValue(2);
  EXPECT_NEAR(window->Control->GetPosition(), 2.0, 0.6);
}

TEST_F(MediaPlayerTest, AVideoSetsTheSmallestWindowAndFillsItAsItGrows) {
  if (!BackendAvailable()) GTEST_SKIP() << "Qt Multimedia has no media back end here";
  QString error;
  auto window = Open(QStringLiteral("/clip.avi"), ViewerTesting::BuildAvi(320, 240, 10, 5), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_TRUE(window->Control->HasVideo());
  EXPECT_EQ(window->Control->GetVideoWidth(), 320);
  EXPECT_EQ(window->Control->GetVideoHeight(), 240);
  EXPECT_NEAR(window->Control->GetDuration(), 2.0, 0.25);
  EXPECT_EQ(window->minimumHeight(), 240 + window->ToolPanel->height());
  EXPECT_GE(window->minimumWidth(), 320);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->resize(640, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Panel->size(), QSize(640, 600 - window->ToolPanel->height()));
  EXPECT_EQ(window->Control->VideoWindow()->size(), window->Panel->size());

  // A double click on the video turns full screen on, and the next one off.
  QTest::mouseDClick(window->Panel, Qt::LeftButton);
  EXPECT_TRUE(window->Control->FullScreen());
  window->PanelDblClick();
  EXPECT_FALSE(window->Control->FullScreen());
}

TEST_F(MediaPlayerTest, ClosingTheWindowReleasesTheStreamSoTheFileCanBeRemoved) {
  if (!BackendAvailable()) GTEST_SKIP() << "Qt Multimedia has no media back end here";
  QString error;
  auto window = Open(QStringLiteral("/tone.wav"), ViewerTesting::BuildWav(1000), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  window->btPlayClick();
  QTest::qWait(200);
  EXPECT_THROW(Engine().Remove(u"/tone.wav"), EFS::EFException);
  window->close();
  window.reset();
  EXPECT_TRUE(Engine().Remove(u"/tone.wav"));
}

TEST_F(MediaPlayerTest, AMediumThatCannotBePlayedFailsAndFreesItsStream) {
  if (!BackendAvailable()) GTEST_SKIP() << "Qt Multimedia has no media back end here";
  QString error;
  auto window = Open(QStringLiteral("/noise.mp3"), QByteArray(4096, '\x5A'), error);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(window->Control->HoldsStream());
  EXPECT_TRUE(Engine().Remove(u"/noise.mp3"));
}

}  // namespace
