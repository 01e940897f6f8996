// libFuzzer's entry into one target, named when the program is built (KELVANE_FUZZ_TARGET).
#include <cstdint>
#include <cstdlib>

#include "fuzz_base.h"
#include "fuzz_targets.h"

namespace {

const EFS::Testing::TFuzzTarget& Target() {
  static const EFS::Testing::TFuzzTarget* target = EFS::Testing::FindFuzzTarget(KELVANE_FUZZ_TARGET);
  if (!target) std::abort();
  return *target;
}

}  // namespace

// The base container is built before the first input, so that no input is charged for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EFS::Testing::FuzzBase();
  Target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EFS::Testing::RunFuzzInput(Target(), {data, size});
  return 0;
}
