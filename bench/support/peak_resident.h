#pragma once

namespace Bench {

// The most the process has held resident so far.
double PeakResidentMiB();

}  // namespace Bench
