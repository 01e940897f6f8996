#pragma once
// Acts on every modal dialog as it appears, by its class name; a dialog without a step is
// rejected, so no test ever waits on one. Every modal dialog is the script's to answer: the modal
// watchdog keeps still while it lives.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

#include "ui/support/modal_watchdog.h"

class ModalScript : public QObject {
 public:
  using Step = std::function<void(QDialog&)>;
  ModalScript();
  void On(const char* className, Step step) { steps_[className] = std::move(step); }
  // The class names of the dialogs that appeared, in order.
  QStringList Seen;

 private:
  void Poll();

  ExpectedModal answeredHere_;
  QTimer timer_;
  QPointer<QDialog> handled_;
  std::map<std::string, Step> steps_;
};
