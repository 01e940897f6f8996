#pragma once
// The device-wait dialog: it waits, modally, until the host lists a device. Every 500 ms while
// it is shown it looks at the host and ends with OK (Accepted) once the host lists one, also
// when the device was listed before the dialog appeared; Cancel ends it with Cancel (Rejected).
#include <QTimer>

#include "ui/gt_form.h"

class QLabel;
class QPushButton;
class TSearchAnimation;
class TUSBHost;

class TfmUSBWait : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmUSBWait(QWidget* owner = nullptr);

  void Retranslate() override;

  TUSBHost* Host = nullptr;

  QLabel* TntLabel1;
  TSearchAnimation* Animate1;
  QPushButton* TntButton1;
  QTimer* Timer;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void TimerTimer();
};
