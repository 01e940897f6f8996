#include "keystore/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "keystore/file_stream.h"
#include "keystore/stream_errors.h"
#include "platform/fat_attributes.h"
#include "platform/raii.h"

namespace {

// Runs the fault hook for a step; returns the error to fail with, 0 to go on.
int InjectedError(const TSaveFaultHook& fault, TSaveStep step) { return fault ? fault(step) : 0; }

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes the temporary file unless the rename has taken it over.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TTemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

void SyncFolder(const std::string& folder, const TSaveFaultHook& fault) {
  int error = InjectedError(fault, TSaveStep::SyncFolder);
  if (!error) {
    TSysHandleRAII handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder at all (EINVAL); the rename stands there as it is.
    if (handle.Handle() < 0 || (::fsync(handle.Handle()) != 0 && errno != EINVAL)) error = errno;
  }
  if (error) throw EWriteError(error);
}

}  // namespace

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

void ReplaceFile(const std::string& path, const std::function<void(TStream&)>& writeContents, uint32_t fatAttributes,
                 const TSaveFaultHook& fault) {
  // A temporary file left by a crash is taken over; never follow a link planted in its place.
  TTemporaryFile temporary(TemporaryPathFor(path));
  ::unlink(temporary.Path().c_str());
  int error = InjectedError(fault, TSaveStep::Create);
  TSysHandleRAII handle(error ? -1
                              : ::open(temporary.Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                       S_IRUSR | S_IWUSR));
  if (handle.Handle() < 0) throw EFCreateError(path, error ? error : errno);

  TFileStream stream(handle.Handle());
  writeContents(stream);
  if ((error = InjectedError(fault, TSaveStep::Write))) throw EWriteError(error);
  Platform::AddFatAttributes(handle.Handle(), fatAttributes);

  if ((error = InjectedError(fault, TSaveStep::Sync)) || ::fsync(handle.Handle()) != 0 ||
      ::close(handle.Release()) != 0)
    throw EWriteError(error ? error : errno);

  if ((error = InjectedError(fault, TSaveStep::Rename)) || ::rename(temporary.Path().c_str(), path.c_str()) != 0)
    throw EFCreateError(path, error ? error : errno);
  temporary.Keep();

  SyncFolder(FolderOf(path), fault);
}
