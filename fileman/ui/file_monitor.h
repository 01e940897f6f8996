#pragma once
// The file monitor: the files of the safe that outside programs are editing through clear
// copies. "Save changes" writes a copy back into the safe, "Cancel editing" drops it; both
// then shred and delete the copy and take it out of the desktop's recent files. The window is
// modeless and lives for the whole run; closing it only hides it.
#include <deque>

#include "fileman/ui/monitored_item.h"
#include "ui/core/help_contexts.h"
#include "ui/gt_form.h"

class QProgressBar;
class QPushButton;
class QTreeWidget;
class TColumnFitter;
class TFileMan;
class TShredder;

class TfmFileMon : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmFileMon(QWidget* owner = nullptr);
  ~TfmFileMon() override;

  // Extracts the file of the safe's current folder into a new clear copy
  // "<temporaryFolder>/<tick>_<name>" and hands it to the program the desktop associates with
  // it; the file becomes the first row. Every failure is shown; a copy that was made and cannot
  // be handed over is shredded and deleted.
  void OpenForOutsideEdit(const QString& name, const QString& folder, const QString& temporaryFolder);

  // True while a file is being edited, or a copy of an ended editing is still on the disk: the
  // program must not close nor the safe be formatted or resized then.
  bool HasEditingItems() const;
  // Takes the copies of every item whose editing ended out of the recent files again.
  void RemoveClosedShortcuts();
  // Forgets every item; the safe they came from was formatted or resized.
  void ClearItems();

  void Retranslate() override;

  // The main window's file manager; set before each opening.
  TFileMan* FileMan = nullptr;
  // The newest item first.
  std::deque<TMonitoredItem> Items;

  QTreeWidget* FileView;
  QProgressBar* Progress;
  QPushButton* btFinish;
  QPushButton* btCancel;

 private:
  void btFinishClick();
  void btCancelClick();
  // The selected item, or none; with none, asks for a selection while files are being edited
  // and closes the window otherwise.
  TMonitoredItem* SelectedItem();
  // Asks the question of a button about the item's copy; true on Yes.
  bool Confirm(const char* question, const TMonitoredItem& item);
  void CloseWhenNothingIsEdited();
  void FillFileView();
  // Puts the item first and selects it.
  void AddItem(const TMonitoredItem& item);

  // Shreds and deletes the item's copy and takes it out of the recent files. The item reaches
  // its end state, or NotCleanedUp when the copy stays; each failure is shown.
  void CleanUp(TMonitoredItem& item);
  void ShredBegin();
  void ShredProgress(int64_t done, int64_t total);
  void ShredEnd();

  TColumnFitter* columns_;
};
