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

// OpenUncached opens the temporary file once more to write past the system's cache; its failure
// only sends the writes through the cache.
enum class TReplaceStep { Create, Write, Sync, Rename, SyncFolder, OpenUncached };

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
  // Appends the bytes as Write does, but past the system's cache where the file system allows it:
  // the whole blocks of a write that starts on a block of the file and of memory go straight to
  // the disk, the rest through the cache. A large file then neither waits for the cache to take
  // it nor pushes everything else out of it. Where the file system refuses that (tmpfs, some
  // FUSE), this write and all later ones go through the cache.
  int WriteUncached(const void* data, size_t count);
  // The block that a write past the cache must start on and be made of, in the file and in memory.
  static constexpr size_t kUncachedBlock = 4096;
  // The most a single write past the cache moves: a disk that reads for the same copy at the same
  // time serves its reads between such writes rather than behind a long one.
  static constexpr size_t kUncachedWriteBytes = 2 << 20;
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
  // Whether bytes of the temporary file went to the disk past the system's cache.
  bool WroteUncached() const { return wroteUncached_; }
  // Whether a temporary file is there that has not taken the target's place.
  bool Pending() const { return !temporary_.empty(); }
  // Closes the temporary file without committing it; its name stays until the object goes.
  void CloseTemporary();
  // Leaves the pending temporary file on the disk when the object goes.
  void KeepTemporary() { temporary_.clear(); }

 private:
  int Fault(TReplaceStep step) const { return fault_ ? fault_(step) : 0; }
  // Opens the second descriptor that writes past the cache, once; false where there is none.
  bool OpenUncached();
  void CloseUncached();

  std::string target_;
  TReplaceFaultHook fault_;
  std::string temporary_;
  int handle_ = -1;
  int64_t written_ = 0;
  // The temporary file opened once more, past the cache; -1 until a write asks for it.
  int uncached_ = -1;
  bool uncachedRefused_ = false;
  bool wroteUncached_ = false;
};

}  // namespace Platform
