#pragma once
// The administration windows over a real formatted safe: the file manager's window fixture
// (every box answered by the scripted answerer, the main window's audit sessions played by the
// fixture), a host folder for backup files and exports, quick engine timings for the second
// file system, and a way to look into a backup file on the disk.
#include <QTreeWidget>
#include <memory>

#include "admin/admin_commands.h"
#include "admin/backup_file.h"
#include "admin/backup_plan.h"
#include "admin/file_tree.h"
#include "engine/winfile_container.h"
#include "fileman/support/host_folder.h"
#include "fileman/support/window_safe_fixture.h"

namespace AdminTesting {

// Engine timings without the pause after the worker threads start.
inline EFS::TBlockManagerSettings QuickEngine() {
  EFS::TBlockManagerSettings settings;
  settings.StartPause = std::chrono::milliseconds(0);
  settings.Journal.HandOverInterval = std::chrono::milliseconds(0);
  settings.Journal.WriterWait = std::chrono::milliseconds(50);
  return settings;
}

inline TAdminCommandSettings QuickCommands() { return {QuickEngine()}; }

// A backup file mounted for a look, unmounted again when the object goes.
class TMountedBackup {
 public:
  TMountedBackup(const QString& path, const char* passphrase) {
    container_.Mount(EFS::IContainer::kModeReadWrite, path.toStdU16String());
    engine.SetBlockManagerSettings(QuickEngine());
    engine.Init();
    engine.Mount(&container_, reinterpret_cast<const uint8_t*>(passphrase),
                 static_cast<uint16_t>(std::strlen(passphrase)));
  }
  ~TMountedBackup() {
    if (engine.IsMounted()) engine.Unmount();
    container_.Close();
  }
  TMountedBackup(const TMountedBackup&) = delete;
  TMountedBackup& operator=(const TMountedBackup&) = delete;

  EFS::TEFilesystem engine;

 private:
  EFS::TWinfileContainer container_;
};

// The node of a tree whose text is the name, below the given node (the whole tree without one).
inline TFileTreeItem* Node(QTreeWidget* tree, const QString& path) {
  QTreeWidgetItem* node = tree->topLevelItem(0);
  for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
    node->setExpanded(true);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < node->childCount() && !found; ++i) {
      if (node->child(i)->text(0) == name) found = node->child(i);
    }
    if (!found) return nullptr;
    node = found;
  }
  return dynamic_cast<TFileTreeItem*>(node);
}

class AdminTest : public FileManTesting::WindowSafeTest {
 protected:
  // Backs up the whole safe into the file under the passphrase "pw", with room for twenty
  // blocks of files; false when the backup failed.
  bool BackUpWholeSafe(const QString& path) {
    TBackupJob job{path, BackupOverhead::kTotal + 20 * 4096, QStringLiteral("pw"), {}};
    fileMan->BuildCopyList({QStringLiteral("/")}, job.Operations, QStringLiteral("/"), true);
    return WriteBackup(*fileMan, job, QuickEngine());
  }

  FileManTesting::THostFolder host;
};

}  // namespace AdminTesting
