/*
 * Holds the log records and makes their display texts on demand for a view. No text is cached, so
 * after a language change Retranslate only has to signal that titles and cells have changed.
 */
#include "admin/audit_log_model.h"

#include "admin/audit_log_texts.h"
#include "ui/core/translation.h"

void TAuditLogModel::SetRecords(std::vector<TLogEntry> records) {
  beginResetModel();
  records_ = std::move(records);
  endResetModel();
}

void TAuditLogModel::SortByColumn(int column) {
  emit layoutAboutToBeChanged();
  SortAuditRecords(records_, column);
  emit layoutChanged();
}

void TAuditLogModel::Retranslate() {
  emit headerDataChanged(Qt::Horizontal, 0, kAuditColumnCount - 1);
  // With no rows the last index would be row -1, which is invalid, so the signal is left out.
  if (!records_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kAuditColumnCount - 1));
}

int TAuditLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int TAuditLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kAuditColumnCount; }

QVariant TAuditLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  // All six texts are built for each cell asked for; value gives an empty text for a column out of
  // range.
  return AuditRowTexts(records_[static_cast<size_t>(index.row())]).value(index.column());
}

QVariant TAuditLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kAuditColumnCount)
    return {};
  return Translation::Translate(kAuditColumnTitles[static_cast<size_t>(section)]);
}
