#pragma once
// TfmMovie: the modal "Secure Media Player" window that plays one audio or video file of the
// safe. The main window opens the file's stream, calls OpenMovie and shows the window modally;
// the window's TMovieControl owns the stream and releases it when the window is destroyed.
// Audio alone shrinks the window to its controls; a video sets the window's smallest size to
// the video's own and fills the window as it grows.
#include <QString>
#include <memory>

#include "ui/gt_form.h"

namespace EFS {
class TEFStream;
}
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class TMovieControl;

class TfmMovie : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmMovie(QWidget* owner = nullptr);
  ~TfmMovie() override;

  // Builds the player over the stream (positioned at 0) and sizes the window; an empty string,
  // or the error text, and then the stream has been released.
  QString OpenMovie(std::unique_ptr<EFS::TEFStream> stream, const QString& name = QString());

  void btPlayClick();
  void btPauseClick();
  void btStopClick();
  void PanelDblClick();
  // One tick of the timer: the position bar and the time label follow the player.
  void TimerTick();

  TMovieControl* Control;
  QWidget* Panel;
  QWidget* ToolPanel;
  QSlider* TrackBar;
  QToolButton* btPlay;
  QToolButton* btPause;
  QToolButton* btStop;
  QSlider* VolumeBar;
  QLabel* lbStatus;
  QLabel* lbTime;
  QTimer* Timer;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(QToolButton* button, const char* status);
  void FitVideo();

  bool hasVideo_ = false;
  bool timerUpdating_ = false;
};
