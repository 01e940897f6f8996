#pragma once
// The rows of the search window: name with its icon, the folder it was found in, size and type.
// A row's type text and icon are looked up when the row is first shown. The model shows as many
// rows as it was last told, so hits added meanwhile stay out of sight until the search is done.
#include <QAbstractTableModel>
#include <vector>

#include "fileman/fileman_record.h"

class TFileMan;

class TSearchResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { colName, colFolder, colSize, colType, kColumnCount };

  explicit TSearchResultModel(std::vector<TFileManRecord>& results, QObject* parent = nullptr);

  // Shows the first count rows of the results (all of them when count is larger).
  void SetRowCount(size_t count);
  // The file manager whose icon cache describes the rows.
  void SetFileMan(TFileMan* fileMan) { fileMan_ = fileMan; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TFileManRecord& Described(int row) const;

  std::vector<TFileManRecord>& results_;
  TFileMan* fileMan_ = nullptr;
  int rows_ = 0;
};
