#pragma once
// The explorer's list: one row per record of the file manager's listing (TFileMan::Items) and
// the columns Name, Size, Type and Date Modified. The model holds no rows of its own; its owner
// resets it whenever the file manager clears or refills the listing. A row's type text and icon
// are looked up when the row is first shown. Rows whose paths were cut show ghosted.
//
// Drags and drops go through the model: rows dragged out become virtual files (folders and
// Secured files left out) whose contents are read only when the drop target asks; files of
// the desktop dropped onto the list are handed to OnFilesDropped while drops are accepted.
#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <functional>

#include "app/explorer/virtual_file_data.h"

class TFileMan;
struct TFileManRecord;

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { colName, colSize, colType, colModified, kColumnCount };

  explicit TFileListModel(QObject* parent = nullptr);

  // The file manager whose listing is shown, or none (an empty list).
  void SetFileMan(TFileMan* fileMan);
  TFileMan* FileMan() const { return fileMan_; }
  // Shows no rows, until Refill.
  void Clear();
  // Shows the rows of the listing as it is now.
  void Refill();

  const TFileManRecord& Record(int row) const;
  // The full safe path of a row of the current folder.
  QString FullPath(int row) const;

  // The full paths shown ghosted, for cut rows.
  void SetCutPaths(const QSet<QString>& paths);
  const QSet<QString>& CutPaths() const { return cutPaths_; }

  // Whether a drop onto the list is taken (a safe is mounted and no file operation runs).
  void SetDropsAccepted(bool accepted) { dropsAccepted_ = accepted; }
  bool DropsAccepted() const { return dropsAccepted_; }

  // Called with the row's name and the new text when a rename in place ends with Enter, once
  // the editor has closed; the handler renames and re-lists. The model never changes a row.
  std::function<void(const QString& oldName, const QString& text)> OnRenamed;
  // Called with the local paths of the desktop's files dropped onto the list.
  std::function<void(const QStringList& paths)> OnFilesDropped;
  // Reads the contents of a dragged file when the drop target asks for them.
  TVirtualFileReader ReadDraggedFile;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  TFileManRecord& DescribedRow(int row) const;
  QString InfoTip(const TFileManRecord& record) const;

  TFileMan* fileMan_ = nullptr;
  int rows_ = 0;
  QSet<QString> cutPaths_;
  bool dropsAccepted_ = false;
};

// The local files of a desktop file list (text/uri-list); empty when it names none.
QStringList LocalFilesOf(const QMimeData* data);
