/*
 * Plays an engine stream through a QMediaPlayer that reads it by way of a TEFStreamDevice. Open
 * builds the device, the player, the sound output and the video widget, then runs a local event
 * loop until the medium is known or the wait runs out. Close takes the same objects down, the
 * player before the device it reads from. The other calls test the pointer they work on, so they
 * may come before Open or after Close.
 */
#include "viewers/media/movie_control.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include "engine/efstream.h"
#include "ui/core/translation.h"
#include "ui/run_handler.h"
#include "viewers/media/media_units.h"
#include "viewers/stream/ef_stream_device.h"

void PrepareMediaBackend() {
  // A value already in the environment wins. This has to run before MediaBackendAvailable, which
  // builds its file pattern from the same variable.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

bool MediaBackendAvailable() {
  // Qt 6.4 ends the process when a player is made without a back end, so look for its plug-in
  // first.
  const QString name = QString::fromLocal8Bit(qgetenv("QT_MEDIA_BACKEND"));
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir plugins(folder + QStringLiteral("/multimedia"));
    // With "ffmpeg" the pattern is "*ffmpegmediaplugin*"; the outer stars take up the platform's
    // prefix and file extension.
    if (!plugins.entryList({QStringLiteral("*%1mediaplugin*").arg(name)}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

TMovieControl::TMovieControl(QObject* parent) : QObject(parent) {}

TMovieControl::~TMovieControl() { Close(); }

QString TMovieControl::Open(std::unique_ptr<EFS::TEFStream> stream, const QString& name, int loadTimeoutMs) {
  // A second Open first lets go of the previous player, video widget and stream.
  Close();
  device_ = std::make_unique<TEFStreamDevice>(std::move(stream));
  PrepareMediaBackend();
  if (MediaBackendAvailable()) player_ = new QMediaPlayer(this);
  if (!player_ || !player_->isAvailable()) {
    Close();  // the stream goes with the player that could not be made
    return Translation::Translate("No media player is available on this system!");
  }
  // Without a sound device Qt 6.4's FFmpeg renderer writes into a sink that never opened and
  // crashes; the medium then plays without sound.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    audio_ = new QAudioOutput(player_);
    player_->setAudioOutput(audio_);
    // SetVolume can only store the level while there is no sound output, so the stored level is
    // applied here.
    SetVolume(volume_);
  }
  if (video_ && owner_) {
    videoWindow_ = new QVideoWidget(owner_);
    videoWindow_->setObjectName(QStringLiteral("VideoWindow"));
    videoWindow_->setAspectRatioMode(Qt::IgnoreAspectRatio);
    player_->setVideoOutput(videoWindow_);
    videoWindow_->show();
  }

  // The medium is sized only once the player has looked into it.
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  // The wait is over on success and on failure alike; an error counts even if the status never
  // changes.
  auto settled = [this] {
    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia ||
           status == QMediaPlayer::BufferedMedia || player_->error() != QMediaPlayer::NoError;
  };
  ConnectHandler(player_, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
    if (settled()) loop.quit();
  });
  ConnectHandler(player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
  ConnectHandler(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The handlers are connected first so that no status change is missed. If the medium settles
  // during this call, quit() reaches a loop that is not yet running and is lost, hence the
  // settled() test before exec. The data comes from the device; the URL only gives it a name.
  player_->setSourceDevice(device_.get(), QUrl(QStringLiteral("kelvane:") + name));
  if (!settled()) {
    timeout.start(loadTimeoutMs);
    // User input is held back so that no click or key acts on a half-opened player.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  QString failure;
  // A stream error is reported ahead of the player's own, which may be no more than its
  // consequence. The last branch is the timeout.
  if (device_->Failed())
    failure = device_->LastError();
  else if (player_->error() != QMediaPlayer::NoError)
    failure = player_->errorString();
  else if (player_->mediaStatus() == QMediaPlayer::InvalidMedia)
    failure = Translation::Translate("The media file cannot be played!");
  else if (!settled())
    failure = Translation::Translate("The media file cannot be played!");
  if (failure.isEmpty() && player_->hasVideo() && videoWindow_) {
    // The video's size is known from the first frame; wait for it a little.
    QEventLoop frame;
    QTimer frameTimeout;
    frameTimeout.setSingleShot(true);
    ConnectHandler(videoWindow_->videoSink(), &QVideoSink::videoSizeChanged, &frame, &QEventLoop::quit);
    ConnectHandler(&frameTimeout, &QTimer::timeout, &frame, &QEventLoop::quit);
    // The wait is needed only if neither the sink nor the metadata has a size. It lasts at most 3
    // seconds under the default 15000 ms limit, and running out is not an error.
    if (videoWindow_->videoSink()->videoSize().isEmpty() &&
        player_->metaData().value(QMediaMetaData::Resolution).toSize().isEmpty()) {
      frameTimeout.start(qMin(loadTimeoutMs, 3000));
      frame.exec(QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (!failure.isEmpty()) Close();
  return failure;
}

void TMovieControl::Close() {
  if (player_) {
    // The player is stopped, detached from the device and deleted before the device is released,
    // because its reading thread may still be using the stream.
    player_->stop();
    player_->setSourceDevice(nullptr);
    delete player_;  // takes the audio output with it
    player_ = nullptr;
    audio_ = nullptr;
  }
  if (videoWindow_) {
    if (fullScreen_) videoWindow_->setFullScreen(false);
    videoWindow_->hide();
    // The widget lives on until the event loop runs again, so the pointer is cleared at once to
    // keep later calls away from it.
    videoWindow_->deleteLater();
    videoWindow_ = nullptr;
  }
  if (device_) {
    device_->Release();
    device_.reset();
  }
}

void TMovieControl::Run() {
  if (player_) player_->play();
}
void TMovieControl::Pause() {
  if (player_) player_->pause();
}
void TMovieControl::Stop() {
  if (player_) player_->stop();
}

// Qt counts in milliseconds and this class in seconds: 90500 becomes 90.5.
double TMovieControl::GetDuration() const { return player_ ? player_->duration() / 1000.0 : 0.0; }
double TMovieControl::GetPosition() const { return player_ ? player_->position() / 1000.0 : 0.0; }
void TMovieControl::SetPosition(double seconds) {
  if (player_) player_->setPosition(static_cast<qint64>(seconds * 1000.0));
}

bool TMovieControl::HasVideo() const { return player_ && player_->hasVideo(); }

int TMovieControl::GetVideoWidth() const {
  if (!HasVideo()) return 0;
  QSize size = videoWindow_ ? videoWindow_->videoSink()->videoSize() : QSize();
  // The metadata stands in until the sink has seen a frame. An invalid QSize has width -1, which
  // the qMax below turns into 0.
  if (size.isEmpty()) size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  return qMax(0, size.width());
}

int TMovieControl::GetVideoHeight() const {
  if (!HasVideo()) return 0;
  QSize size = videoWindow_ ? videoWindow_->videoSink()->videoSize() : QSize();
  if (size.isEmpty()) size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  return qMax(0, size.height());
}

void TMovieControl::SetVideoLeft(int left) {
  // Each of the four setters changes one value and passes the widget's present one for the other.
  if (videoWindow_) videoWindow_->move(left, videoWindow_->y());
}
void TMovieControl::SetVideoTop(int top) {
  if (videoWindow_) videoWindow_->move(videoWindow_->x(), top);
}
void TMovieControl::SetVideoWidth(int width) {
  if (videoWindow_) videoWindow_->resize(width, videoWindow_->height());
}
void TMovieControl::SetVideoHeight(int height) {
  if (videoWindow_) videoWindow_->resize(videoWindow_->width(), height);
}

void TMovieControl::SetFullScreen(bool on) {
  fullScreen_ = on;
  if (videoWindow_) videoWindow_->setFullScreen(on);
}

void TMovieControl::SetVolume(int hundredthsOfDecibel) {
  // Kept even without a sound output, so a level set before Open takes effect there.
  volume_ = hundredthsOfDecibel;
  if (audio_) audio_->setVolume(DirectShowToLinear(hundredthsOfDecibel));
}
