#pragma once
// TMovieControl: plays one audio or video file of the safe through Qt Multimedia, fed from the
// file's own stream, so no clear copy exists on disk. The player reads the stream on a thread of
// its own; the stream device serialises those reads. The control owns the stream from Open on
// and releases it exactly once: at Close, on a failed Open, or when it is destroyed. Every
// operation does nothing, or gives 0, while nothing is open.
#include <QObject>
#include <QString>
#include <memory>

namespace EFS {
class TEFStream;
}
class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class QWidget;
class TEFStreamDevice;

class TMovieControl : public QObject {
  Q_OBJECT

 public:
  explicit TMovieControl(QObject* parent = nullptr);
  ~TMovieControl() override;

  // Where the video is drawn: a widget made inside the owner when video is hosted.
  void SetOwnerWindow(QWidget* owner) { owner_ = owner; }
  void SetVideo(bool hosted) { video_ = hosted; }

  // Takes the stream and waits, up to loadTimeoutMs, until the player knows the medium. An
  // empty string when it can be played; else the player's error text, and the stream is
  // released at once.
  QString Open(std::unique_ptr<EFS::TEFStream> stream, const QString& name, int loadTimeoutMs = 15000);
  void Close();
  bool IsOpen() const { return player_ != nullptr; }

  void Run();
  void Pause();
  void Stop();
  double GetDuration() const;
  double GetPosition() const;
  void SetPosition(double seconds);
  bool HasVideo() const;
  int GetVideoWidth() const;
  int GetVideoHeight() const;
  void SetVideoLeft(int left);
  void SetVideoTop(int top);
  void SetVideoWidth(int width);
  void SetVideoHeight(int height);
  void SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // In hundredths of a decibel: -10000 silent, 0 full.
  void SetVolume(int hundredthsOfDecibel);
  int Volume() const { return volume_; }

  QVideoWidget* VideoWindow() const { return videoWindow_; }
  QMediaPlayer* Player() const { return player_; }
  // Whether the stream is still held.
  bool HoldsStream() const { return device_ != nullptr; }

 private:
  QWidget* owner_ = nullptr;
  bool video_ = false;
  bool fullScreen_ = false;
  int volume_ = 0;
  std::unique_ptr<TEFStreamDevice> device_;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoWidget* videoWindow_ = nullptr;
};

// Chooses Qt's FFmpeg media back end unless one was chosen: it reads media from a QIODevice
// and needs no system plug-ins. Call before the first player is made.
void PrepareMediaBackend();
// Whether the chosen back end's plug-in is installed.
bool MediaBackendAvailable();
