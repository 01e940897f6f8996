#include "fileman/leftover_copies.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <optional>

#include "fileman/shredder.h"
#include "platform/file_names.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

QStringList FindLeftoverClearCopies(const QStringList& folders) {
  QStringList copies;
  for (const QString& folder : folders) {
    const QDir listed(folder);
    const QStringList names = listed.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) copies << listed.filePath(name);
  }
  return copies;
}

void ShredLeftoverClearCopies(const QStringList& paths) {
  TShredder shredder;
  std::optional<TShredder::Err> firstFailure;
  for (const QString& path : paths) {
    try {
      shredder.Shred(path);
      if (const int error = Platform::RemoveFile(QFile::encodeName(path).toStdString());
          error != 0 && error != ENOENT) {
        throw TShredder::Err(
            Translation::Translate("Could not Delete File %s\nPlease delete it manually").toStdU16String());
      }
    } catch (const TShredder::Err& failure) {
      if (!firstFailure) {
        firstFailure =
            TShredder::Err(FillPlaceholders(Translation::Translate("Error while shredding temporary clear File %s\n%s"),
                                            {path, QString::fromStdU16String(failure.Message)})
                               .toStdU16String());
      }
    }
  }
  if (firstFailure) throw *firstFailure;
}
