#pragma once

namespace Bench {

// The most the process has held resident since it started, or since the last reset.
double PeakResidentMiB();

// Starts the peak over from what the process holds now, so that what a probe held before the
// measured work does not hide its growth; false where the kernel does not allow it.
bool ResetPeakResident();

}  // namespace Bench
