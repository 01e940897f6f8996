#include "fileman/staged_host_file.h"

#include <QFileInfo>
#include <cerrno>

#include "fileman/chunk_pump.h"
#include "fileman/fileman_errors.h"
#include "fileman/host_file_mapping.h"
#include "fileman/host_names.h"
#include "fileman/shredder.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "platform/host_file.h"
#include "platform/process/process_id.h"
#include "platform/system_error_text.h"

namespace {

[[noreturn]] void RaiseSystemError(int error) {
  throw FileManErrors::Err(Platform::FromUtf8(Platform::SystemErrorMessage(error)));
}

std::string HostName(const QString& path) { return HostPathBytes(path); }

}  // namespace

TStagedHostFile::TStagedHostFile(const QString& target, unsigned permissions, TStagedContent content)
    : target_(target), content_(content), replace_(HostName(target)) {
  // A short name of its own, so that a target name of the longest length still leaves room.
  const QString folder = QFileInfo(target).path();
  for (uint32_t attempt = 0;; ++attempt) {
    staging_ =
        folder +
        QStringLiteral("/.kelvane-staging-%1-%2").arg(Platform::ProcessId()).arg(Platform::TickCount() + attempt);
    const int error = replace_.Create(HostName(staging_), permissions);
    if (error == 0) return;
    if (error != EEXIST) RaiseSystemError(error);
  }
}

TStagedHostFile::~TStagedHostFile() {
  replace_.CloseTemporary();
  if (!replace_.Pending() || content_ != TStagedContent::ClearCopy) return;
  try {
    TShredder().Shred(staging_);
  } catch (...) {
    replace_.KeepTemporary();  // kept while its data can still be read
  }
}

void TStagedHostFile::Write(const uint8_t* data, size_t count) {
  const int64_t offset = replace_.Written();
  // A small file is left to the cache: waiting for the disk would cost it more than the copy.
  const bool large = offset > 0 || count >= kPumpChunkBytes;
  if (const int error = large ? replace_.WriteUncached(data, count) : replace_.Write(data, count))
    RaiseSystemError(error);
  // Only a hint: the sync in Commit is what makes the bytes durable.
  Platform::StartWriteback(replace_.Handle(), offset, count);
}

void TStagedHostFile::SetTimes(int64_t access, int64_t modification) {
  if (const int error = Platform::SetFileTimes(replace_.Handle(), access, modification)) RaiseSystemError(error);
}

void TStagedHostFile::SetAttributes(uint32_t win) {
  if (const int error = ApplyDiskAttributes(replace_.Handle(), win)) RaiseSystemError(error);
}

void TStagedHostFile::Commit(Platform::TFolderSync folderSync) {
  const Platform::TReplaceResult result = replace_.Commit(
      [this] {
        // The old copy's data would outlive its name; the new copy is complete by now.
        if (content_ != TStagedContent::ClearCopy || !Platform::IsRegularFile(HostName(target_))) return;
        try {
          TShredder().Shred(target_);
        } catch (const TShredder::Err& error) {
          throw FileManErrors::Err(error.Message);
        }
      },
      folderSync);
  if (result.Error) RaiseSystemError(result.Error);
}
