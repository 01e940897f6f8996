#pragma once
// The properties of one file or folder of the safe: its icon, name, type, place, size, what a
// folder holds, its times and attribute bits. Only the Secured mark can be changed, and only
// by the Admin and only for a file; the caller writes a changed word back after OK.
#include <cstdint>

#include "ui/core/help_contexts.h"
#include "ui/gt_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TElidedLabel;
class TFileMan;
struct TFileManRecord;

class TfmProperties : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmProperties(QWidget* owner = nullptr);

  // Fills every control from a row of the listing of folder, counting a folder's contents. An
  // engine error while counting is shown, and the counts until then are shown.
  void ShowItem(TFileMan& fileMan, const TFileManRecord& record, const QString& folder);

  // The record's attribute word with the five boxes applied; every other bit kept.
  uint16_t AttributesFromChecks(uint16_t attributes) const;

  // 3001 for a file, 4001 for a folder.

  QTabWidget* PageControl;
  QLabel* image;
  QLineEdit* edFilename;
  QLabel* lbType;
  TElidedLabel* lbLocation;
  QLabel* lbSize;
  QLabel* lbContains;
  QLabel* lbCreated;
  QLabel* lbModified;
  QCheckBox* cbReadOnly;
  QCheckBox* cbHidden;
  QCheckBox* cbArchived;
  QCheckBox* cbSystem;
  QCheckBox* cbSecured;
  QPushButton* Button1;
  QPushButton* Button2;

 private:
  // Shows the size of everything below the folder and returns the "Contains:" text.
  QString CountContents(TFileMan& fileMan, const QString& path);
};
