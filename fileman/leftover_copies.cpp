/*
 * Lists the regular files lying in given folders and shreds a given list of files. The two
 * functions share no state: the paths found by the first can be handed to the second, which shreds
 * a file before it removes it.
 */
#include "fileman/leftover_copies.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fileman/host_names.h"
#include "fileman/shredder.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

QStringList FindLeftoverClearCopies(const QStringList& folders) {
  QStringList copies;
  for (const QString& folder : folders) {
    std::vector<std::string> listed;
    // A folder that cannot be listed is passed over, and the search goes on with the next.
    if (Platform::ListFolderNames(HostPathBytes(folder), listed) != 0) continue;
    QStringList names;
    for (const std::string& name : listed) names << HostPathFromBytes(name);
    names.sort();
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& name : names) {
      if (Platform::IsRegularFile(HostPathBytes(prefix + name))) copies << prefix + name;
    }
  }
  return copies;
}

void ShredLeftoverClearCopies(const QStringList& paths) {
  TShredder shredder;
  std::optional<TShredder::Err> firstFailure;
  for (const QString& path : paths) {
    try {
      shredder.Shred(path);
      // A file already gone (ENOENT) counts as removed.
      if (const int error = Platform::RemoveFile(HostPathBytes(path)); error != 0 && error != ENOENT) {
        throw TShredder::Err(
            Translation::Translate("Could not Delete File %s\nPlease delete it manually").toStdU16String());
      }
    } catch (const TShredder::Err& failure) {
      // Later failures are dropped here. The kept one wraps the inner message and names the file
      // it concerns.
      if (!firstFailure) {
        firstFailure =
            TShredder::Err(FillPlaceholders(Translation::Translate("Error while shredding temporary clear File %s\n%s"),
                                            {VisibleHostName(path), QString::fromStdU16String(failure.Message)})
                               .toStdU16String());
      }
    }
  }
  if (firstFailure) throw *firstFailure;
}
