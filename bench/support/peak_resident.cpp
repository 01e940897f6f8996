#include "bench/support/peak_resident.h"

#include <sys/resource.h>

namespace Bench {

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // Linux counts it in KiB
}

}  // namespace Bench
