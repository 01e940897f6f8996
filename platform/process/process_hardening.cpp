/*
 * Sets, and can later query from the kernel, a zero core-file limit and a cleared dumpable flag.
 */
#include "platform/process/process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>

namespace Platform {

int DisableCoreDumps() {
  // The hard limit is 0 as well, so an unprivileged process cannot raise it again.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0) return errno;
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return errno;
  return 0;
}

bool CoreDumpsDisabled() {
  rlimit limit{};
  return ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 && limit.rlim_max == 0 &&
         ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace Platform
