// The media player where Qt Multimedia offers no back end (the program runs with a back end
// named that does not exist): no player can be made, and the stream it was given is freed at
// once, so the file can be removed.
#include "viewers/media/movie_control.h"
#include "viewers/support/media_builder.h"
#include "viewers/support/viewer_safe_fixture.h"

namespace {

class MediaNoBackendTest : public ViewerTesting::ViewerSafeTest {};

TEST_F(MediaNoBackendTest, ThePlayerCannotBeMadeAndTheStreamIsFreed) {
  ASSERT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("none"));
  PutDocument(QStringLiteral("/tone.wav"), ViewerTesting::BuildWav(100));
  TMovieControl control;
  const QString error = control.Open(OpenSafeStream(QStringLiteral("/tone.wav")), QStringLiteral("tone.wav"), 2000);
  EXPECT_EQ(error, QStringLiteral("No media player is available on this system!"));
  EXPECT_FALSE(control.HoldsStream());
  EXPECT_FALSE(control.IsOpen());
  EXPECT_TRUE(Engine().Remove(u"/tone.wav"));
}

}  // namespace
