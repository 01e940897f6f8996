/*
 * Takes the level from the key store and either formats the safe anew or mounts it, then opens the
 * log, clears staging files and moves the root. The steps after the engine's set-up share one try
 * block, so a failure in any of them passes through the same clean-up.
 */
#include "app/session/level_mount.h"

#include "engine/winfile_container.h"
#include "fileman/fileman.h"

namespace {

constexpr uint16_t kBlockSize = 4096;

// RecoverErr counts as a notice about a mount that went through, so it becomes a return value;
// every other exception passes to the caller.
TRecovery MountReportingRecovery(EFS::TEFilesystem& engine, EFS::TWinfileContainer& container, const SecureBytes& key) {
  try {
    engine.Mount(&container, key.data(), static_cast<uint16_t>(key.size()));
  } catch (const EFS::TEFilesystem::RecoverErr& notice) {
    return notice.Message == EFS::FilesystemErrors::kNotRecovered ? TRecovery::Failed : TRecovery::Replayed;
  }
  return TRecovery::None;
}

// Format leaves the engine ready for use, so MakeDir follows with no Mount between.
void LayOutEmptySafe(EFS::TEFilesystem& engine, EFS::TWinfileContainer& container, const SecureBytes& key) {
  engine.Format(&container, kBlockSize, key.data(), static_cast<uint16_t>(key.size()));
  engine.MakeDir(u"/Public");
  engine.MakeDir(u"/Private");
}

}  // namespace

QString LevelFolder(TAccessLevel level) {
  switch (level) {
    case TAccessLevel::Public:
      return QStringLiteral("/Public");
    case TAccessLevel::Private:
    case TAccessLevel::Shred:
      return QStringLiteral("/Private");
    default:
      return {};
  }
}

TRecovery MountAtLevel(TFileMan& fileMan, EFS::TWinfileContainer& container, const QString& containerPath) {
  const TAccessLevel level = fileMan.KeySafe->Level;
  const SecureBytes& key = fileMan.ACL->GetSoftwareKey();
  container.Mount(EFS::IContainer::kModeReadWrite, containerPath.toStdU16String());
  EFS::TEFilesystem& engine = *fileMan.Filesystem;
  engine.Init();
  TRecovery recovery = TRecovery::None;
  try {
    if (level == TAccessLevel::Shred) {
      LayOutEmptySafe(engine, container, key);
    } else {
      recovery = MountReportingRecovery(engine, container, key);
      const QString folder = LevelFolder(level);
      // Admin has no level folder, so the empty name skips this step and SetRootDir below.
      if (!folder.isEmpty() && !engine.Exists(folder.toStdU16String())) engine.MakeDir(folder.toStdU16String());
    }
    fileMan.OpenLog();
    fileMan.RemoveLeftoverStagingFiles();
    // The safe is empty and laid out anew: only now may the passphrase just used become the
    // Private one.
    if (level == TAccessLevel::Shred) fileMan.KeySafe->CommitShredSwap();
    const QString folder = LevelFolder(level);
    // Comes last, since the level folders above are named by paths from the real root.
    if (!folder.isEmpty()) fileMan.SetRootDir(folder);
  } catch (...) {
    try {
      // The log lives inside the safe, so it is closed before the unmount. Errors of this clean-up
      // are swallowed to let the one that caused it reach the caller.
      fileMan.CloseLog();
      if (engine.IsMounted()) engine.Unmount();
    } catch (...) {
    }
    throw;
  }
  return recovery;
}
