// Every kept input of one format's fuzz target runs again in the ordinary builds: its seeds and
// the inputs that once found a fault (in KELVANE_FUZZ_INPUTS, the folders corpus/ and
// regressions/, each with a folder named after the target).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "format_fuzz.h"
#include "support/fuzz_inputs.h"

namespace Kelvane::Testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const char* kind) {
  return FuzzInputs::InputsIn(KELVANE_FUZZ_INPUTS, kind, KELVANE_FUZZ_TARGET);
}
using FuzzInputs::Read;

TEST(FormatFuzzInputs, SeedsAndKeptFindingsRunThrough) {
  const std::vector<fs::path> seeds = InputsIn("corpus");
  EXPECT_FALSE(seeds.empty());
  for (const char* kind : {"corpus", "regressions"}) {
    for (const fs::path& input : InputsIn(kind)) {
      SCOPED_TRACE(input.string());
      RunFormatFuzzInput(Read(input));
    }
  }
}

}  // namespace
}  // namespace Kelvane::Testing
