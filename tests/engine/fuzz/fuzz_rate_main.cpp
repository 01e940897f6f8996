// How many inputs a second each engine fuzz target runs, in whatever build this program is
// part of (the libFuzzer programs exist only in the fuzz configuration). The inputs are the
// target's kept inputs with a few bytes changed at random, a fixed seed making every run try the
// same ones; the base container is built before the clock starts. One JSON line per target:
//   engine_fuzz_rate <fuzz folder> [inputs per target, 500] [target]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fuzz_base.h"
#include "fuzz_targets.h"
#include "support/fuzz_inputs.h"

namespace {

using namespace EFS::Testing;
using TBytes = std::vector<uint8_t>;

std::vector<TBytes> KeptInputs(const char* folder, std::string_view target) {
  std::vector<TBytes> inputs;
  for (const char* kind : {"corpus", "regressions"})
    for (const auto& path : FuzzInputs::InputsIn(folder, kind, target)) inputs.push_back(FuzzInputs::Read(path));
  return inputs;
}

// A kept input with one to eight bytes set at random, and now and then cut short.
TBytes Mutated(const TBytes& kept, std::mt19937_64& random) {
  TBytes input = kept;
  if (input.empty()) input.resize(1);
  for (uint64_t changes = 1 + random() % 8; changes > 0; --changes) input[random() % input.size()] = random() & 0xFF;
  if (random() % 8 == 0) input.resize(1 + random() % input.size());
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <fuzz folder> [inputs per target] [target]\n", argv[0]);
    return 2;
  }
  const char* folder = argv[1];
  const long count = argc > 2 ? std::atol(argv[2]) : 500;
  const std::string only = argc > 3 ? argv[3] : "";
  FuzzBase();
  for (const TFuzzTarget& target : FuzzTargets()) {
    if (!only.empty() && target.Name != only) continue;
    const std::vector<TBytes> kept = KeptInputs(folder, target.Name);
    if (kept.empty()) continue;
    std::mt19937_64 random(1);
    long readThrough = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
      const TBytes& from = kept[static_cast<size_t>(i) % kept.size()];
      // Every kept input runs once as it is, then changed.
      readThrough += RunFuzzInput(target, i < static_cast<long>(kept.size()) ? from : Mutated(from, random));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"target\":\"%.*s\",\"inputs\":%ld,\"read_through\":%ld,\"seconds\":%.3f,\"inputs_per_second\":%.1f}\n",
                static_cast<int>(target.Name.size()), target.Name.data(), count, readThrough, seconds,
                static_cast<double>(count) / seconds);
  }
  return 0;
}
