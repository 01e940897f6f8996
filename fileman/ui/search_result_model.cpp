/*
 * Presents a results vector owned elsewhere as a read-only table. SetRowCount fixes how many rows
 * are visible, and data completes a row on first use by writing its type text and icon index back
 * into the vector. The vector must outlive the model and must not shrink below the visible count
 * without a new SetRowCount.
 */
#include "fileman/ui/search_result_model.h"

#include <QIcon>
#include <algorithm>
#include <climits>

#include "fileman/ui/record_columns.h"
#include "ui/core/translation.h"

TSearchResultModel::TSearchResultModel(std::vector<TFileManRecord>& results, QObject* parent)
    : QAbstractTableModel(parent), results_(results) {}

void TSearchResultModel::SetRowCount(size_t count) {
  beginResetModel();
  // A count of 500 with 120 results gives 120; the INT_MAX limit keeps the cast to int in range.
  rows_ = static_cast<int>(std::min<size_t>({count, results_.size(), static_cast<size_t>(INT_MAX)}));
  endResetModel();
}

// Rows of a table have no children, so a valid parent reports none.
int TSearchResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TSearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

TFileManRecord& TSearchResultModel::Described(int row) const {
  // The leading :: picks the free function; without it the name would find this method. A const
  // method may change the row because results_ is a reference.
  return ::Described(fileMan_, results_[static_cast<size_t>(row)]);
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::TextAlignmentRole) {
    return index.column() == colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  }
  if (role != Qt::DisplayRole && role != Qt::DecorationRole) return {};
  // Reached only for text and icon requests, so other roles never start a lookup.
  const TFileManRecord& record = Described(index.row());
  if (role == Qt::DecorationRole) {
    if (index.column() != colName) return {};
    const QIcon icon = RecordIcon(fileMan_, record);
    return icon.isNull() ? QVariant() : QVariant(icon);
  }
  switch (index.column()) {
    case colName:
      return record.Name;
    case colFolder:
      return record.Folder;
    case colSize:
      return RecordSizeText(record);
    case colType:
      return record.TypeName;
    default:
      return {};
  }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole && section == colSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // The order must match the Column enum, whose values index this array.
  static const char* const kCaptions[kColumnCount] = {N_("Name"), N_("In Folder"), N_("Size"), N_("Type")};
  return section >= 0 && section < kColumnCount ? Translation::Translate(kCaptions[section]) : QVariant();
}
