#include "fileman/shredder.h"

#include <botan/system_rng.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "fileman/host_names.h"
#include "platform/file_holders.h"
#include "platform/file_lock.h"
#include "platform/file_status.h"
#include "platform/host_file.h"
#include "platform/raii.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

struct TFreeAligned {
  void operator()(void* pages) const { std::free(pages); }
};

TShredder::Err OverwriteFailure(int error) {
  return TShredder::Err(FillPlaceholders(Translation::Translate("Unable to overwrite the File!\n%s"),
                                         {QString::fromStdString(Platform::SystemErrorMessage(error))})
                            .toStdU16String());
}

// Opens a regular file that no other program holds, for unbuffered writing; -1 otherwise.
int OpenForShredding(const QString& path) {
  // Most programs hold a file open without any lock. Shredding a file under an editor would not
  // end its editing: its next save writes a clear copy again, which nobody would shred.
  const std::string name = HostPathBytes(path);
  if (Platform::CheckFileNotHeld(name) != 0) return -1;
  // A link is refused rather than followed: the caller deletes the name it gave, so shredding a
  // link's target would destroy a file nobody asked for. O_NONBLOCK keeps a FIFO from blocking.
  const unsigned flags = Platform::kOpenWrite | Platform::kOpenNoLink | Platform::kOpenNoWait;
  TSysHandleRAII handle(Platform::OpenUnbuffered(name, flags).handle);
  if (handle.Handle() < 0) return -1;
  Platform::TFileStatus status;
  if (Platform::FileStatus(handle.Handle(), status) != 0 || status.Kind != Platform::TFileKind::Regular) return -1;
  if (Platform::LockExclusive(handle.Handle()) != 0) return -1;
  return handle.Release();
}

}  // namespace

void TShredder::Overwrite(int handle, int passes) {
  // O_DIRECT wants the buffer aligned to the sector size; a page is aligned to every one.
  std::unique_ptr<uint8_t, TFreeAligned> block(static_cast<uint8_t*>(std::aligned_alloc(kBlockSize, kBlockSize)));
  if (!block) throw std::bad_alloc();
  for (int pass = 0; pass < passes; ++pass) {
    Botan::system_rng().randomize(block.get(), kBlockSize);
    for (int64_t i = 0; i < BlockCount; ++i) {
      if (const int error = Platform::WriteFully(handle, block.get(), kBlockSize, i * kBlockSize)) {
        throw OverwriteFailure(error);
      }
      if (OnProgress) OnProgress(this, QString(), i, BlockCount);
    }
    if (const int error = Platform::SyncFile(handle)) throw OverwriteFailure(error);
  }
}

void TShredder::Shred(const QString& path) {
  TShredProgressRAII progress(this, Translation::Translate("Shredding File"));
  TSysHandleRAII handle(OpenForShredding(path));
  if (handle.Handle() < 0) throw Err(Translation::Translate("Unable to open the File!").toStdU16String());
  Platform::TFileStatus status;
  if (const int error = Platform::FileStatus(handle.Handle(), status)) throw OverwriteFailure(error);
  BlockCount = (status.Size + kBlockSize - 1) / kBlockSize;
  Overwrite(handle.Handle(), 1);
}

TShredProgressRAII::TShredProgressRAII(TShredder* shredder, const QString& caption)
    : shredder_(shredder), caption_(caption), onBegin_(shredder->OnBegin), onEnd_(shredder->OnEnd) {
  if (onBegin_) onBegin_(shredder_, caption_);
}

TShredProgressRAII::~TShredProgressRAII() {
  if (onEnd_) onEnd_(shredder_);
}
