#pragma once
// The two instance locks of the program, each a lock on a file held until the process ends:
// "KelvaneAppMutex" (one running copy per user) in the user's runtime folder, and
// "Global\<serial>" (one running copy per device on the machine) in /run/lock, else /tmp.
// A second taker, in this process or another, finds the lock held. A lock that cannot be taken
// at all is a failure with its reason, for the caller to show: never a run as if alone.
#include <string>
#include <string_view>

namespace Platform {

enum class LockOutcome { Acquired, HeldElsewhere, Failed };

struct InstanceLock {
  LockOutcome outcome = LockOutcome::Failed;
  std::string path;   // the lock file
  std::string error;  // why it failed, in the system's words
};

// "KelvaneAppMutex.lock" in $XDG_RUNTIME_DIR, else in the user's private temporary folder.
InstanceLock TakeApplicationLock();

// "kelvane-Global-<hex of the serial's UTF-8>.lock" in /run/lock when it is writable, else in
// /tmp. The file is readable by everybody, so that another user's copy can take its lock too.
InstanceLock TakeDeviceLock(std::u16string_view serial);
std::string DeviceLockFileName(std::u16string_view serial);

// Takes the lock on the file at the path, making the file (mode 0644) when missing.
InstanceLock TakeLockFile(const std::string& path);

}  // namespace Platform
