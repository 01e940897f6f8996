/*
 * Finds the next position in a zoom table, which must be in ascending order.
 */
#include "viewers/image/zoom_steps.h"

int ZoomInIndex(std::span<const int> table, int index, int percent) {
  const int last = static_cast<int>(table.size()) - 1;
  // For 37 in 30, 50, 100 this gives 50; past the end it gives the last entry.
  if (index < 0) {
    for (int step = 0; step < last; ++step)
      if (table[step] > percent) return step;
    return last;
  }
  return index < last ? index + 1 : index;
}

int ZoomOutIndex(std::span<const int> table, int index, int percent) {
  const int last = static_cast<int>(table.size()) - 1;
  if (index < 0) {
    for (int step = last; step > 0; --step)
      if (table[step] < percent) return step;
    return 0;
  }
  return index > 0 ? index - 1 : index;
}
