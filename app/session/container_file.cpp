#include "app/session/container_file.h"

#include <cerrno>
#include <memory>

#include "engine/efilesystem.h"
#include "engine/winfile_container.h"
#include "platform/fat_attributes.h"
#include "platform/folder_sync.h"
#include "platform/sized_file.h"
#include "platform/system_error_text.h"
#include "platform/wide_exception.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

constexpr uint16_t kBlockSize = 4096;

[[noreturn]] void Raise(const QString& text) { throw EWideException(text.toStdU16String()); }

// Errors that say the disk has no room for the bytes, as opposed to no right to the name.
bool IsRoomError(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

}  // namespace

QString SystemErrorText(int errorNumber) {
  return QStringLiteral("System error %1: %2")
      .arg(errorNumber)
      .arg(QString::fromStdString(Platform::SystemErrorMessage(errorNumber)));
}

void CreateContainerFile(const QString& path, bool keepOnFailure, uint64_t size) {
  const int error = Platform::CreateAllocatedFile(path.toStdString(), size, keepOnFailure,
                                                  Platform::kFatHidden | Platform::kFatSystem);
  if (error == 0) return;
  if (IsRoomError(error)) {
    const QString folder = QString::fromStdString(Platform::FolderOf(path.toStdString()));
    Raise(FillPlaceholders(Translation::Translate("Unable to create the File System of the requested size!\nPlease "
                                                  "check the free space on drive %s"),
                           {folder}) +
          QStringLiteral("\n") + SystemErrorText(error));
  }
  Raise(FillPlaceholders(Translation::Translate("Unable to create the File System!\n%s\n%d"),
                         {path, SystemErrorText(error)}));
}

void CreateFileSystem(const QString& path, const SecureBytes& key, bool levelFolders) {
  EFS::TWinfileContainer container;
  container.Mount(EFS::IContainer::kModeReadWrite, path.toStdU16String());
  auto filesystem = std::make_unique<EFS::TEFilesystem>();
  try {
    filesystem->Init();
    filesystem->Format(&container, kBlockSize, key.data(), static_cast<uint16_t>(key.size()));
    if (levelFolders) {
      filesystem->MakeDir(u"/Public");
      filesystem->MakeDir(u"/Private");
    }
    filesystem->Unmount();
  } catch (...) {
    // Stops the worker threads before the container they write goes.
    filesystem.reset();
    container.Close();
    throw;
  }
  container.Close();
}
