#pragma once
// The cipher limit: the crypto module's block path exactly as the I/O scheduler runs it (runs of
// up to kMaxRunBlocks blocks encrypted into one buffer, each block decrypted out of its place in
// one), on one core and on every core the process may run on.
#include <cstddef>

namespace Bench {

struct TCipherRates {
  double encrypt = 0;  // MiB/s
  double decrypt = 0;
};

struct TEngineCipherRates {
  TCipherRates perCore;
  TCipherRates allCores;
  unsigned cores = 1;
};

// The cores this process may run on.
unsigned UsableCores();

// The best of a few rounds each way, on one thread and then on UsableCores() threads at once.
TEngineCipherRates EngineCipherRates();

}  // namespace Bench
