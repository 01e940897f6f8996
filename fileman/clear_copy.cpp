#include "fileman/clear_copy.h"

#include <QFile>
#include <cerrno>

#include "fileman/recent_documents.h"
#include "fileman/shredder.h"
#include "platform/clock.h"
#include "platform/file_holders.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

std::string HostName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString MakeClearCopyFolder(const QString& folder) {
  if (const int error = Platform::MakeFolders(HostName(folder))) {
    return QString::fromStdString(Platform::SystemErrorMessage(error));
  }
  return {};
}

QString NewClearCopyPath(const QString& folder, const QString& name) {
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  for (uint32_t tick = Platform::TickCount();; ++tick) {
    const QString path = prefix + QString::number(static_cast<int32_t>(tick)) + u'_' + name;
    if (!Platform::PathTaken(HostName(path))) return path;
  }
}

bool ClearCopyIsInPlace(const QString& path) { return Platform::IsRegularFile(HostName(path)); }

bool ClearCopyIsHeld(const QString& path) { return Platform::CheckFileNotHeld(HostName(path)) != 0; }

TClearCopyCleanUp CleanUpClearCopy(const QString& path, TShredder& shredder) {
  TClearCopyCleanUp result;
  // A copy that is gone already (deleted by hand after a failed clean-up) leaves nothing to do.
  if (!Platform::PathTaken(HostName(path))) {
    result.Cleaned = true;
  } else {
    try {
      shredder.Shred(path);
      const int error = Platform::RemoveFile(HostName(path));
      result.Cleaned = error == 0 || error == ENOENT;
      if (!result.Cleaned) {
        result.Failure =
            FillPlaceholders(Translation::Translate("Could not Delete File %s\nPlease delete it manually"), {path});
      }
    } catch (const TShredder::Err& error) {
      result.Failure = FillPlaceholders(Translation::Translate("Error while shredding temporary clear File %s\n%s"),
                                        {path, QString::fromStdU16String(error.Message)});
    }
  }
  RemoveRecentShortcuts(path);
  return result;
}
