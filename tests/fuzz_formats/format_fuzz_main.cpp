// libFuzzer's entry into one format's target.
#include <cstdint>

#include "format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kelvane::Testing::RunFormatFuzzInput({data, size});
  return 0;
}
