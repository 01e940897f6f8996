/*
 * Asks getpid anew at each call, so a forked child gets its own id.
 */
#include "platform/process/process_id.h"

#include <unistd.h>

namespace Platform {

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace Platform
