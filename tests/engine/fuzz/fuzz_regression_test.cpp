// Every kept fuzz input runs again in the ordinary builds: the seeds of each target, valid
// containers that must mount and read through whole, and the inputs that once found a fault,
// which must end in a completed run or an EFException like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace EFS::Testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& kind, std::string_view target) {
  std::vector<fs::path> inputs;
  const fs::path folder = fs::path(KELVANE_FUZZ_INPUTS) / kind / target;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) inputs.push_back(entry.path());
  return inputs;
}

std::vector<uint8_t> Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzInputs : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(FuzzInputs, SeedsMountAndReadThrough) {
  const std::vector<fs::path> seeds = InputsOf("corpus", GetParam().Name);
  EXPECT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) EXPECT_TRUE(RunFuzzInput(GetParam(), Read(seed))) << seed;
}

TEST_P(FuzzInputs, KeptFindingsEndInAnEngineError) {
  for (const fs::path& finding : InputsOf("regressions", GetParam().Name)) {
    SCOPED_TRACE(finding.string());
    RunFuzzInput(GetParam(), Read(finding));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace EFS::Testing
