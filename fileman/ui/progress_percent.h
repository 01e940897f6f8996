#pragma once
#include <cstdint>

// Done x 100 / Total as a bar shows it: rounded to the nearest whole number with halves away
// from zero, without overflow over the whole 64-bit range, and kept within 0 to 100, so a Total
// of 0 gives 0 and a Done beyond Total gives 100.
int ProgressPercent(uint64_t done, uint64_t total);
