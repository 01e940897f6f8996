#pragma once
// Asks where the clear copy of a file for an outside program goes: into the temporary folder
// on the USB device or into the PC's private temporary folder. The answer, and whether to ask
// again, are kept for the whole run.
#include <cstdint>

#include "ui/core/help_contexts.h"
#include "ui/gt_form.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TfmTempChoice : public TGTForm {
  Q_OBJECT

 public:
  static constexpr uint8_t kStoreOnUsb = 0;
  static constexpr uint8_t kStoreOnPc = 1;

  explicit TfmTempChoice(QWidget* owner = nullptr);

  uint8_t Choice = kStoreOnUsb;
  bool DontAskAgain = false;

  QLabel* lbQuestion;
  QCheckBox* cbDontAsk;
  QPushButton* btUSB;
  QPushButton* btPC;
  QPushButton* btCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Store(uint8_t choice);
};
