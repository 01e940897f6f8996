#pragma once
// The rows of the audit log viewer: one per record, in the records' current order, six columns
// of display texts.
#include <QAbstractTableModel>
#include <vector>

#include "fileman/audit_log_format.h"

class TAuditLogModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetRecords(std::vector<TLogEntry> records);
  const std::vector<TLogEntry>& Records() const { return records_; }
  // Puts the records in the column's order (SortAuditRecords).
  void SortByColumn(int column);
  // Column titles and texts are taken afresh in the current language.
  void Retranslate();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TLogEntry> records_;
};
