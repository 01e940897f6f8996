#include "fileman/ui/search_result_model.h"

#include <QIcon>
#include <algorithm>
#include <climits>

#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "ui/core/translation.h"

TSearchResultModel::TSearchResultModel(std::vector<TFileManRecord>& results, QObject* parent)
    : QAbstractTableModel(parent), results_(results) {}

void TSearchResultModel::SetRowCount(size_t count) {
  beginResetModel();
  rows_ = static_cast<int>(std::min<size_t>({count, results_.size(), static_cast<size_t>(INT_MAX)}));
  endResetModel();
}

int TSearchResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TSearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

TFileManRecord& TSearchResultModel::Described(int row) const {
  TFileManRecord& record = results_[static_cast<size_t>(row)];
  if (record.IconIndex == -1 && fileMan_) fileMan_->DescribeRecord(record);
  return record;
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::TextAlignmentRole) {
    return index.column() == colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  }
  if (role != Qt::DisplayRole && role != Qt::DecorationRole) return {};
  const TFileManRecord& record = Described(index.row());
  if (role == Qt::DecorationRole) {
    if (index.column() != colName || !fileMan_) return {};
    const QList<QPixmap>& icons = fileMan_->IconCache.SmallImages();
    return record.IconIndex >= 0 && record.IconIndex < icons.size() ? QVariant(QIcon(icons[record.IconIndex]))
                                                                    : QVariant();
  }
  switch (index.column()) {
    case colName:
      return record.Name;
    case colFolder:
      return record.Folder;
    case colSize:
      return record.IsFolder() ? QString() : FormatSize(static_cast<int64_t>(record.Size));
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
  static const char* const kCaptions[kColumnCount] = {N_("Name"), N_("In Folder"), N_("Size"), N_("Type")};
  return section >= 0 && section < kColumnCount ? Translation::Translate(kCaptions[section]) : QVariant();
}
