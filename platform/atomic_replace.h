#pragma once
// Replacing a file so that a failure or a crash at any moment leaves the old file or the new one
// whole, never a truncated file or none: the new contents go to a temporary file beside the
// target, which is synced and closed, renamed over the target, and the folder is synced.
//
//   Platform::TAtomicReplace replace(target);
//   if (int error = replace.Create(target + ".tmp", 0600)) ...;
//   replace.Write(bytes, count);
//   const Platform::TReplaceResult result = replace.Commit();  // the old target goes only now
//
// Until Commit has renamed it, the temporary file is removed when the object goes (unless the
// caller keeps it); the target is never touched before the rename.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

enum class TReplaceStep { Create, Write, Sync, Rename, SyncFolder };

// Called before each step: a non-zero errno value makes that step fail as if the system had
// returned it. Lets tests fail a replacement at every point.
using TReplaceFaultHook = std::function<int(TReplaceStep)>;

// Who syncs the target's folder after the rename: the replacement itself, or the caller that
// renames many files into one folder and syncs it once when they are all there.
enum class TFolderSync { Now, ByCaller };

// Error is 0 when the step succeeded, else the errno of the step that failed.
struct TReplaceResult {
  TReplaceStep Step = TReplaceStep::SyncFolder;
  int Error = 0;
};

class TAtomicReplace {
 public:
  explicit TAtomicReplace(std::string target, TReplaceFaultHook fault = {});
  ~TAtomicReplace();
  TAtomicReplace(const TAtomicReplace&) = delete;
  TAtomicReplace& operator=(const TAtomicReplace&) = delete;

  // Creates the empty temporary file with the permission bits (less the umask), never through a
  // link and never over an existing name: 0, or the errno (EEXIST when the name is taken, so
  // that the caller may try another one).
  int Create(const std::string& temporary, unsigned permissions);
  // Appends the bytes to the temporary file: 0 or the errno of the failure.
  int Write(const void* data, size_t count);
  // Syncs and closes the temporary file, runs beforeRename (which may raise; the temporary file
  // then stays pending), renames it over the target (a file or a link is replaced, a folder is
  // not) and syncs the folder unless the caller does. The target keeps its old version when a
  // step before the rename fails; a failed folder sync comes with the new version in place.
  TReplaceResult Commit(const std::function<void()>& beforeRename = {}, TFolderSync folderSync = TFolderSync::Now);

  // The bytes appended so far.
  int64_t Written() const { return written_; }
  // The open temporary file, -1 once it is closed.
  int Handle() const { return handle_; }
  const std::string& TemporaryPath() const { return temporary_; }
  // Whether a temporary file is there that has not taken the target's place.
  bool Pending() const { return !temporary_.empty(); }
  // Closes the temporary file without committing it; its name stays until the object goes.
  void CloseTemporary();
  // Leaves the pending temporary file on the disk when the object goes.
  void KeepTemporary() { temporary_.clear(); }

 private:
  int Fault(TReplaceStep step) const { return fault_ ? fault_(step) : 0; }

  std::string target_;
  TReplaceFaultHook fault_;
  std::string temporary_;
  int handle_ = -1;
  int64_t written_ = 0;
};

}  // namespace Platform
