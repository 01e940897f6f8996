// Every kept input of one format's fuzz target runs again in the ordinary builds: its seeds and
// the inputs that once found a fault (in KELVANE_FUZZ_INPUTS, the folders corpus/ and
// regressions/, each with a folder named after the target).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "format_fuzz.h"

namespace Kelvane::Testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const char* kind) {
  std::vector<fs::path> inputs;
  const fs::path folder = fs::path(KELVANE_FUZZ_INPUTS) / kind / KELVANE_FUZZ_TARGET;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) inputs.push_back(entry.path());
  return inputs;
}

std::vector<uint8_t> Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
