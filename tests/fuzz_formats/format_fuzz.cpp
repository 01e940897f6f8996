/*
 * Prints the broken property to stderr and aborts, ending the run as a crash.
 */
#include "format_fuzz.h"

#include <cstdio>
#include <cstdlib>

namespace Kelvane::Testing {

void RequireFuzz(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace Kelvane::Testing
