/*
 * Wraps flock; LOCK_NB turns a lock held elsewhere into an error instead of a wait.
 */
#include "platform/file_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace Platform {

int LockExclusive(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

}  // namespace Platform
