/*
 * Lays out a black video panel above a tool panel of fixed height and ties both to one
 * TMovieControl. OpenMovie passes the stream to the control and sizes the window by what the
 * medium contains; it does not start playback, which btPlayClick does. A one-second timer copies
 * the player's position to the track bar and the time label. Moving the track bar seeks, except
 * while timerUpdating_ marks the change as the window's own.
 */
#include "viewers/media/moviedlg.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVideoWidget>

#include "engine/efstream.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"
#include "viewers/image/viewer_images.h"
#include "viewers/media/media_units.h"
#include "viewers/media/movie_control.h"

// Members are initialised in the order of their declaration, so ToolPanel must stay declared ahead
// of the widgets that take it as their parent.
TfmMovie::TfmMovie(QWidget* owner)
    : TGTForm(owner),
      Control(new TMovieControl(this)),
      Panel(new QWidget(this)),
      ToolPanel(new QWidget(this)),
      TrackBar(new QSlider(Qt::Horizontal, ToolPanel)),
      btPlay(new QToolButton(ToolPanel)),
      btPause(new QToolButton(ToolPanel)),
      btStop(new QToolButton(ToolPanel)),
      VolumeBar(new QSlider(Qt::Horizontal, ToolPanel)),
      lbStatus(new QLabel(ToolPanel)),
      lbTime(new QLabel(ToolPanel)),
      Timer(new QTimer(this)) {
  setObjectName(QStringLiteral("fmMovie"));
  setWindowTitle(N_("Secure Media Player"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumWidth(180);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setAutoFillBackground(true);
  // The name selector keeps the black background to this panel and off its children.
  Panel->setStyleSheet(QStringLiteral("#Panel { background: black; }"));
  Panel->installEventFilter(this);
  ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
  TrackBar->setObjectName(QStringLiteral("TrackBar"));
  VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
  VolumeBar->setRange(0, 100);
  VolumeBar->setFixedWidth(81);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  lbTime->setObjectName(QStringLiteral("lbTime"));
  lbTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbTime->setText(FormatDuration(0) + QStringLiteral(" / ") + FormatDuration(0));

  const QList<QIcon> icons = ViewerToolIcons(QStringLiteral("ICON_MediaActiveToolButtons_"));
  const char* names[] = {"btPlay", "btPause", "btStop"};
  const char* hints[] = {N_("Play"), N_("Pause"), N_("Stop")};
  // The names, hints, buttons and icons go together by index, so a new button needs its entry at
  // the same place in each.
  QToolButton* buttons[] = {btPlay, btPause, btStop};
  for (int index = 0; index < 3; ++index) {
    buttons[index]->setObjectName(QString::fromLatin1(names[index]));
    buttons[index]->setCheckable(true);
    // Auto-exclusive buttons under one parent behave like radio buttons: checking one releases the
    // others. Press relies on this.
    buttons[index]->setAutoExclusive(true);
    buttons[index]->setAutoRaise(true);
    buttons[index]->setToolTip(hints[index]);
    // With too few icons a button goes without one instead of reading past the end of the list.
    if (index < icons.size()) buttons[index]->setIcon(icons[index]);
  }

  // The black time panel with its two white labels.
  auto* timePanel = new QWidget(ToolPanel);
  timePanel->setObjectName(QStringLiteral("TimePanel"));
  timePanel->setStyleSheet(QStringLiteral("#TimePanel { background: black; } QLabel { color: white; }"));
  auto* timeRow = new QHBoxLayout(timePanel);
  timeRow->setContentsMargins(4, 2, 4, 2);
  timeRow->addWidget(lbStatus);
  timeRow->addStretch();
  timeRow->addWidget(lbTime);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->setContentsMargins(0, 0, 0, 0);
  for (QToolButton* button : buttons) buttonRow->addWidget(button);
  buttonRow->addStretch();
  buttonRow->addWidget(VolumeBar);
  auto* toolLayout = new QVBoxLayout(ToolPanel);
  toolLayout->setContentsMargins(2, 2, 2, 2);
  toolLayout->setSpacing(2);
  toolLayout->addWidget(TrackBar);
  toolLayout->addLayout(buttonRow);
  toolLayout->addWidget(timePanel);
  // Room for the longest status and the longest time the labels will show.
  const QFontMetrics metrics(lbTime->font());
  lbTime->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")) + 2);
  int statusWidth = 0;
  for (const char* status : {N_("Playing"), N_("Paused"), N_("Stopped")})
    statusWidth = qMax(statusWidth, metrics.horizontalAdvance(Translation::Translate(status)));
  lbStatus->setMinimumWidth(statusWidth + 2);
  // Fixed only after the layout is filled, since the size hint depends on it. OpenMovie and
  // FitVideo take the tool panel's height from here.
  ToolPanel->setFixedHeight(ToolPanel->sizeHint().height());

  // The video panel is placed by hand; the tool panel sits below it.
  Panel->setGeometry(0, 0, 0, 0);

  Timer->setInterval(1000);
  // The timer already runs before a medium is open; the IsOpen test in TimerTick keeps those ticks
  // from pressing Pause.
  Timer->start();
  ConnectHandler(Timer, &QTimer::timeout, this, &TfmMovie::TimerTick);
  ConnectHandler(btPlay, &QToolButton::clicked, this, &TfmMovie::btPlayClick);
  ConnectHandler(btPause, &QToolButton::clicked, this, &TfmMovie::btPauseClick);
  ConnectHandler(btStop, &QToolButton::clicked, this, &TfmMovie::btStopClick);
  // valueChanged comes from the user's drags and from setValue alike. Without the flag each tick
  // would seek the player back to the whole second just shown.
  ConnectHandler(TrackBar, &QSlider::valueChanged, this, [this](int seconds) {
    if (!timerUpdating_) Control->SetPosition(seconds);
  });
  ConnectHandler(VolumeBar, &QSlider::valueChanged, this,
                 [this](int position) { Control->SetVolume(VolumeToDirectShow(position)); });
  // The time label has to be marked before TranslateComponent runs.
  IgnoreTranslation(lbTime);
  SetHelpContext(kMediaPlayerHelpContext);
  TranslateComponent();
}

// Closed while the child widgets still exist. The video widget is a child of Panel, so the control
// must drop it before the base destructor deletes the children.
TfmMovie::~TfmMovie() { Control->Close(); }

QString TfmMovie::OpenMovie(std::unique_ptr<EFS::TEFStream> stream, const QString& name) {
  // Open reads the owner and the video flag when it makes the video widget, so both are set first.
  Control->SetOwnerWindow(Panel);
  Control->SetVideo(true);
  const QString failure = Control->Open(std::move(stream), name);
  if (!failure.isEmpty()) return failure;
  // The video widget covers Panel and receives the double clicks itself, so it needs the filter
  // too. Each successful Open may bring a new widget.
  if (QVideoWidget* video = Control->VideoWindow()) video->installEventFilter(this);

  // A video whose size is still unknown after Open is laid out like audio alone.
  hasVideo_ = Control->HasVideo() && Control->GetVideoWidth() > 0;
  const int toolHeight = ToolPanel->height();
  if (!hasVideo_) {
    // Audio alone: the window is its tool panel, and keeps that size.
    Panel->hide();
    const QSize size(qMax(minimumWidth(), ToolPanel->sizeHint().width()), toolHeight);
    setFixedSize(size);
    ToolPanel->setGeometry(0, 0, size.width(), toolHeight);
  } else {
    const QSize video(Control->GetVideoWidth(), Control->GetVideoHeight());
    // With a tool panel 70 high and 200 wide, a 640 x 360 video gives a 640 x 430 window, while
    // one 120 wide gets a window 200 wide.
    const QSize size(qMax(video.width(), qMax(minimumWidth(), ToolPanel->sizeHint().width())),
                     video.height() + toolHeight);
    setMinimumSize(size);
    resize(size);
    // Called directly because resize sends no immediate event to a hidden window, and none at all
    // if the size stays the same.
    FitVideo();
  }
  const double duration = Control->GetDuration();
  TrackBar->setMaximum(static_cast<int>(duration));
  timerUpdating_ = true;
  TrackBar->setValue(static_cast<int>(Control->GetPosition()));
  timerUpdating_ = false;
  VolumeBar->setValue(50);
  // setValue signals only a change; if the bar already stands at 50 the control would otherwise
  // not be told.
  Control->SetVolume(VolumeToDirectShow(50));
  // Fills in the time label now instead of a second later.
  TimerTick();
  return QString();
}

void TfmMovie::FitVideo() {
  const int toolHeight = ToolPanel->height();
  if (hasVideo_) {
    // In an 800 x 600 window with a tool panel 70 high, the video panel gets 800 x 530 and the
    // tools start at y 530. qMax keeps the height from going negative in a very low window.
    Panel->setGeometry(0, 0, width(), qMax(0, height() - toolHeight));
    if (QVideoWidget* video = Control->VideoWindow()) {
      // The position is relative to Panel, the video widget's parent, so it is the panel's corner
      // and not the window's.
      Control->SetVideoLeft(0);
      Control->SetVideoTop(0);
      video->resize(Panel->size());
    }
  }
  ToolPanel->setGeometry(0, height() - toolHeight, width(), toolHeight);
}

void TfmMovie::resizeEvent(QResizeEvent* event) {
  TGTForm::resizeEvent(event);
  FitVideo();
}

void TfmMovie::Press(QToolButton* button, const char* status) {
  // Needed because TimerTick also calls btPauseClick, when no click has checked the button.
  button->setChecked(true);
  lbStatus->setText(Translation::Translate(status));
}

void TfmMovie::btPlayClick() {
  // Pause and Stop halt the timer, so playing has to start it again.
  Timer->start();
  Control->Run();
  Press(btPlay, N_("Playing"));
}

void TfmMovie::btPauseClick() {
  Timer->stop();
  Control->Pause();
  Press(btPause, N_("Paused"));
}

void TfmMovie::btStopClick() {
  Timer->stop();
  Control->Stop();
  Control->SetPosition(0);
  // The timer is stopped, so no tick will bring the bar back; it is moved here, without causing a
  // second seek.
  timerUpdating_ = true;
  TrackBar->setValue(0);
  timerUpdating_ = false;
  Press(btStop, N_("Stopped"));
}

void TfmMovie::PanelDblClick() { Control->SetFullScreen(!Control->FullScreen()); }

void TfmMovie::TimerTick() {
  const int position = static_cast<int>(Control->GetPosition());
  const int duration = static_cast<int>(Control->GetDuration());
  // The bar follows without seeking.
  timerUpdating_ = true;
  TrackBar->setValue(position);
  timerUpdating_ = false;
  lbTime->setText(FormatDuration(position) + QStringLiteral(" / ") + FormatDuration(duration));
  // At the end this pauses the player and stops the timer. With nothing open both numbers are 0
  // and the comparison would hold, hence the IsOpen test.
  if (Control->IsOpen() && position >= duration) btPauseClick();
}

bool TfmMovie::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == Panel || watched == Control->VideoWindow()) {
      RunHandler([this] { PanelDblClick(); });
      // The double click is used up here and does not travel on to the widget.
      return true;
    }
  }
  return TGTForm::eventFilter(watched, event);
}

void TfmMovie::closeEvent(QCloseEvent* event) {
  // Closing only silences the player; the stream stays held until the window is destroyed.
  Control->Stop();
  TGTForm::closeEvent(event);
}
