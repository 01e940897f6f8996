/*
 * Turns a done and total pair into a whole percentage with 128-bit integers.
 */
#include "fileman/ui/progress_percent.h"

int ProgressPercent(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  // Adding total before dividing rounds halves up: 1 of 8 gives 208 / 16 = 13.
  const unsigned __int128 doubled = static_cast<unsigned __int128>(done) * 200 + total;
  return static_cast<int>(doubled / (static_cast<unsigned __int128>(total) * 2));
}
