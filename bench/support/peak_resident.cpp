#include "bench/support/peak_resident.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace Bench {

double PeakResidentMiB() {
  // VmHWM follows a reset; ru_maxrss does not.
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // Linux counts it in KiB
}

bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

}  // namespace Bench
