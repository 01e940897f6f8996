#pragma once
// The plain rules of the backup and restore wizards: the backup file's path and name, the
// shortened path of the summary, and the counts and size of a step list.
#include <QString>
#include <cstdint>
#include <vector>

#include "fileman/file_operation.h"

// The room a backup container needs beyond its files' sizes and a block each: the journal,
// the two superblocks, and room for bitmaps, inodes and folders. 19 MiB and 8 KiB together.
namespace BackupOverhead {
inline constexpr uint64_t kAuditLogRoom = 5 * 1024 * 1024;
inline constexpr uint64_t kSuperblock = 4 * 1024;
inline constexpr uint64_t kJournal = 4 * 1024 * 1024;
inline constexpr uint64_t kBackupSuperblock = 4 * 1024;
inline constexpr uint64_t kMetadataRoom = 10 * 1024 * 1024;
inline constexpr uint64_t kTotal = kAuditLogRoom + kSuperblock + kJournal + kBackupSuperblock + kMetadataRoom;
static_assert(kTotal == 19931136);
}  // namespace BackupOverhead

inline constexpr uint64_t kBackupBlockSize = 4096;
inline constexpr char kBackupExtension[] = ".tvb";

// Whether a name can name a backup file inside the chosen folder: not empty, not "." or "..",
// and without a separator, so the file can land nowhere else.
bool IsValidBackupName(const QString& name);

// The folder and the name joined by one '/'; the empty text when either is empty. Paths of
// any length are kept whole.
QString CombinePath(const QString& folder, const QString& name);

// The path shortened to at most limit - 1 characters, "..." standing for the middle and the
// last part kept where it fits.
QString CompactPath(const QString& path, int limit);

struct TStepSummary {
  // Each step's size plus one block, 64-bit.
  uint64_t Size = 0;
  int Folders = 0;
  int Files = 0;
  int Secured = 0;
};

// Counts the steps in order. A Secured step counts as Secured only; below the Admin level it is
// removed from the list and adds nothing to the size.
TStepSummary SummariseSteps(std::vector<TFileOperation>& steps, bool admin);

// The backup container's size: the estimate rounded down to whole blocks.
uint64_t BackupContainerSize(uint64_t estimatedSize);
