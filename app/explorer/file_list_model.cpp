/*
 * Presents the file manager's Items to Qt as a table of one row per item, without keeping a copy
 * of them. The row count is held apart in rows_ and changes only inside a model reset, so views
 * see a steady count while the listing itself is being rebuilt; Clear and Refill bring the two
 * together. Edits and drops are not carried out here but passed to callbacks, and both report
 * false to Qt because a new listing shows the result. Drags hand out descriptions of files, with a
 * reader for their contents.
 */
#include "app/explorer/file_list_model.h"

#include <QColor>
#include <QFont>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <set>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/ui/record_columns.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/run_handler.h"

TFileListModel::TFileListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Starts with no rows even if the manager already has items; they appear with the next Refill.
// While fileMan_ is null rows_ is 0, which the row checks elsewhere rely on.
void TFileListModel::SetFileMan(TFileMan* fileMan) {
  beginResetModel();
  fileMan_ = fileMan;
  rows_ = 0;
  endResetModel();
}

void TFileListModel::Clear() {
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

void TFileListModel::Refill() {
  beginResetModel();
  // Qt counts rows in int, so a listing beyond INT_MAX is cut there instead of wrapping to a
  // negative count.
  rows_ = fileMan_ ? static_cast<int>(std::min<size_t>(fileMan_->Items.size(), INT_MAX)) : 0;
  endResetModel();
}

// Needs a file manager. A row past the end of Items throws from at(), and the reference lasts only
// until the listing changes.
const TFileManRecord& TFileListModel::Record(int row) const { return fileMan_->Items.at(static_cast<size_t>(row)); }

// Joins with the engine's folder at the time of the call, so the path is right only while the rows
// shown belong to that folder.
QString TFileListModel::FullPath(int row) const {
  const WideString folder = fileMan_->Filesystem->GetCurrentDir();
  return QString::fromStdU16String(EFS::JoinPath(folder, Record(row).Name.toStdU16String()));
}

// The marks are full paths, so they outlast a change of folder, and an item of the same name
// elsewhere does not turn grey. Only the text colour is announced as changed; an empty list has no
// valid index range to announce.
void TFileListModel::SetCutPaths(const QSet<QString>& paths) {
  cutPaths_ = paths;
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

TFileManRecord& TFileListModel::DescribedRow(int row) const {
  return Described(fileMan_, fileMan_->Items[static_cast<size_t>(row)]);
}

// A valid parent means a cell, and cells have no children: this is a table, not a tree.
int TFileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TFileListModel::InfoTip(const TFileManRecord& record) const {
  if (record.TypeName.isEmpty()) {
    return FillPlaceholders(Translation::Translate("Date Modified: %s"), {RecordModifiedText(record)});
  }
  return FillPlaceholders(Translation::Translate("Type: %s\nDate Modified: %s"),
                          {record.TypeName, RecordModifiedText(record)});
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  // The listing can shrink under a model that was not yet told (an operation's callbacks run
  // while the list paints).
  if (!index.isValid() || !fileMan_ || index.row() >= rows_ ||
      static_cast<size_t>(index.row()) >= fileMan_->Items.size()) {
    return {};
  }
  if (role == Qt::TextAlignmentRole) {
    return index.column() == colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  }
  // Alignment is answered above without touching the record; the other roles get it through
  // Described first.
  const TFileManRecord& record = DescribedRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
        case colName:
          return record.Name;
        case colSize:
          return RecordSizeText(record);
        case colType:
          return record.TypeName;
        case colModified:
          return RecordModifiedText(record);
        default:
          return {};
      }
    case Qt::DecorationRole: {
      if (index.column() != colName) return {};
      const QIcon icon = RecordIcon(fileMan_, record);
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ToolTipRole:
      return InfoTip(record);
    case Qt::ForegroundRole:
      // The empty check comes first so that painting builds no path for each cell when nothing is
      // cut.
      if (cutPaths_.isEmpty() || !cutPaths_.contains(FullPath(index.row()))) return {};
      return QColor(Qt::gray);
    default:
      return {};
  }
}

bool TFileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != colName || index.row() >= rows_) return false;
  // The rename re-lists the folder, which must not happen under the editor that is committing:
  // it runs once the editor has closed.
  const QString oldName = Record(index.row()).Name;
  const QString text = value.toString();
  QMetaObject::invokeMethod(
      this,
      [this, oldName, text] {
        if (OnRenamed) RunHandler([&] { OnRenamed(oldName, text); });
      },
      Qt::QueuedConnection);
  return false;  // the re-listing shows the new name
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole && section == colSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // The captions are stored untranslated and translated at each request, so a change of language
  // needs no rebuilding here.
  static const char* const kCaptions[kColumnCount] = {N_("Name"), N_("Size"), N_("Type"), N_("Date Modified")};
  return section >= 0 && section < kColumnCount ? Translation::Translate(kCaptions[section]) : QVariant();
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The invalid index stands for the empty area around the rows, which must take drops too.
  if (!index.isValid()) return flags | Qt::ItemIsDropEnabled;
  flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (index.column() == colName) flags |= Qt::ItemIsEditable;
  return flags;
}

QStringList TFileListModel::mimeTypes() const {
  return {QStringLiteral("text/uri-list"), QString::fromLatin1(kVirtualFilesFormat)};
}

// Describes the dragged files without reading them. The size noted here is the promise that the
// later read is checked against.
QMimeData* TFileListModel::mimeData(const QModelIndexList& indexes) const {
  if (!fileMan_ || !fileMan_->Mounted) return nullptr;
  // Qt passes one index per selected cell, so a row selected across four columns arrives four
  // times. The set leaves it once and puts the rows in list order.
  std::set<int> rows;
  for (const QModelIndex& index : indexes) {
    if (index.isValid() && index.row() < rows_) rows.insert(index.row());
  }
  std::vector<TVirtualFile> files;
  for (const int row : rows) {
    const TFileManRecord& record = Record(row);
    // Folders and secured files are left out silently; the rest of a mixed selection is still
    // dragged.
    if (record.IsFolder() || (record.Attributes & EFS::eaSecured) != 0) continue;
    files.push_back({FullPath(row), record.Name, record.Attributes, record.CreationTime, record.AccessTime,
                     record.ModificationTime, record.Size});
  }
  if (files.empty()) return nullptr;  // nothing to drag
  return new TVirtualFileMimeData(std::move(files), ReadDraggedFile);
}

Qt::DropActions TFileListModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions TFileListModel::supportedDropActions() const { return Qt::CopyAction; }

// The position is ignored: a drop on a folder's row counts as a drop on the list. Only data with
// at least one local file is taken.
bool TFileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
  return dropsAccepted_ && !LocalFilesOf(data).isEmpty();
}

bool TFileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
  // Asked again at the drop itself, since drops may have been withdrawn after the drag entered the
  // list.
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const QStringList paths = LocalFilesOf(data);
  if (OnFilesDropped) RunHandler([&] { OnFilesDropped(paths); });
  // The desktop keeps its files: the drop was a copy whatever the user chose.
  return false;
}

// Serves both drops and the clipboard. Null data gives an empty list, and addresses that are not
// local files are skipped, so a mixed list yields just its disk paths.
QStringList LocalFilesOf(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  return paths;
}
