/*
 * Works out names, paths and sizes for the backup without touching the disk or keeping state.
 * SummariseSteps is the one function here that changes its argument: it can shorten the caller's
 * step list.
 */
#include "admin/backup_plan.h"

#include "engine/efilesystem.h"

bool IsValidBackupName(const QString& name) {
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}

QString CombinePath(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return {};
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// With limit 20 the room is 19: "/home/user/documents/archive" keeps its tail "/archive" (8) and
// 19 - 3 - 8 = 8 leading characters, giving "/home/us.../archive".
QString CompactPath(const QString& path, int limit) {
  const qsizetype room = limit - 1;
  if (path.size() <= room) return path;
  const QString ellipsis = QStringLiteral("...");
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString tail = slash >= 0 ? path.mid(slash) : path;
  // The lower bound matters because right() takes a negative count as the whole text.
  if (tail.size() + ellipsis.size() >= room) return ellipsis + tail.right(qMax<qsizetype>(0, room - ellipsis.size()));
  return path.left(room - ellipsis.size() - tail.size()) + ellipsis + tail;
}

TStepSummary SummariseSteps(std::vector<TFileOperation>& steps, bool admin) {
  TStepSummary summary;
  for (auto step = steps.begin(); step != steps.end();) {
    if (step->Attributes & EFS::eaSecured) {
      ++summary.Secured;
      if (!admin) {
        // erase returns the following step, so the loop must not advance again.
        step = steps.erase(step);
        continue;
      }
    } else if (step->Attributes & EFS::eaDirectory) {
      ++summary.Folders;
    } else if (step->Attributes & EFS::eaFile) {
      ++summary.Files;
    }
    // A file of 10000 bytes adds 14096.
    summary.Size += step->Size + kBackupBlockSize;
    ++step;
  }
  return summary;
}

// An estimate of 10000 gives two blocks, 8192.
uint64_t BackupContainerSize(uint64_t estimatedSize) { return estimatedSize / kBackupBlockSize * kBackupBlockSize; }
