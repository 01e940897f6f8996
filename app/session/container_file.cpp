/*
 * Opens an existing container file and runs a short-lived engine over it to format it, add the
 * optional folders and unmount. The engine must be finished before the container closes, on
 * success as on failure.
 */
#include "app/session/container_file.h"

#include <memory>

#include "engine/efilesystem.h"
#include "engine/winfile_container.h"

namespace {

constexpr uint16_t kBlockSize = 4096;

}  // namespace

void CreateFileSystem(const QString& path, const SecureBytes& key, bool levelFolders) {
  EFS::TWinfileContainer container;
  container.Mount(EFS::IContainer::kModeReadWrite, path.toStdU16String());
  // Held by pointer so that the catch block can destroy the engine ahead of container.Close().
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
