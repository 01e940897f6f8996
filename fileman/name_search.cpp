/*
 * Turns a folder text into a canonical path and walks the safe from there, collecting a record for
 * each entry whose name matches.
 */
#include "fileman/name_search.h"

#include "engine/path.h"
#include "fileman/fileman.h"

QString CanonicalSearchFolder(TFileMan& fileMan, const QString& folder) {
  WideString path = folder.toStdU16String();
  // A leading separator of either kind marks the path as absolute; an empty text means the current
  // folder.
  if (path.empty() || (path.front() != u'/' && path.front() != u'\\')) {
    path = EFS::JoinPath(fileMan.Filesystem->GetCurrentDir(), path);
  }
  return QString::fromStdU16String(EFS::CanonicalPath(path));
}

void SearchNames(TFileMan& fileMan, const QString& folder, const QRegularExpression& matcher, bool recursive,
                 std::vector<TFileManRecord>& hits, const TWalkErrorHandler& onFolderError) {
  const auto visit = [&](const QString& found, const EFS::EFS_FIND_DATA& entry) {
    if (matcher.match(QString::fromStdU16String(entry.Name)).hasMatch()) {
      TFileManRecord record = MakeRecord(entry, &fileMan);
      record.Folder = found;
      hits.push_back(std::move(record));
    }
    // The answer tells the walk whether to go into subfolders, whether or not this entry matched.
    return recursive;
  };
  WalkFolder(fileMan, CanonicalSearchFolder(fileMan, folder), visit, onFolderError);
}
