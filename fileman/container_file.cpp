/*
 * Has the platform layer create and allocate the file, then turns a returned errno into a
 * translated exception. Errors about room name the folder, as the disk is what the user must look
 * at; the rest name the file itself.
 */
#include "fileman/container_file.h"

#include <cerrno>

#include "platform/fat_attributes.h"
#include "platform/folder_sync.h"
#include "platform/sized_file.h"
#include "platform/system_error_text.h"
#include "platform/wide_exception.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

[[noreturn]] void Raise(const QString& text) { throw EWideException(text.toStdU16String()); }

}  // namespace

QString SystemErrorText(int errorNumber) {
  // The number goes in first and holds no percent sign, so the second arg can only fill %2.
  return QStringLiteral("System error %1: %2")
      .arg(errorNumber)
      .arg(QString::fromStdString(Platform::SystemErrorMessage(errorNumber)));
}

// A file size limit or a used-up quota counts too, even while the disk still shows free space.
bool IsNoRoomError(int errorNumber) { return errorNumber == ENOSPC || errorNumber == EFBIG || errorNumber == EDQUOT; }

void CreateContainerFile(const QString& path, bool keepOnFailure, uint64_t size) {
  const int error = Platform::CreateAllocatedFile(
      path.toStdString(), size,
      keepOnFailure ? Platform::ExistingFile::ReplaceKeepingOnFailure : Platform::ExistingFile::Replace,
      Platform::kFatHidden | Platform::kFatSystem);
  if (error == 0) return;
  if (IsNoRoomError(error)) {
    const QString folder = QString::fromStdString(Platform::FolderOf(path.toStdString()));
    Raise(FillPlaceholders(Translation::Translate("Unable to create the File System of the requested size!\nPlease "
                                                  "check the free space on drive %s"),
                           {folder}) +
          QStringLiteral("\n") + SystemErrorText(error));
  }
  // The %d takes the whole "System error" text, not a bare number.
  Raise(FillPlaceholders(Translation::Translate("Unable to create the File System!\n%s\n%d"),
                         {path, SystemErrorText(error)}));
}
