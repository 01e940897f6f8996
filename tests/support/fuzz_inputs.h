#pragma once
// The inputs a fuzz target keeps beside its sources: <folder>/<kind>/<target>/*, where kind is
// "corpus" (the seeds) or "regressions" (every input that once found a fault).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace FuzzInputs {

inline std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder, std::string_view kind,
                                                   std::string_view target) {
  std::vector<std::filesystem::path> inputs;
  const std::filesystem::path place = folder / kind / target;
  if (std::filesystem::is_directory(place)) {
    for (const auto& entry : std::filesystem::directory_iterator(place)) inputs.push_back(entry.path());
  }
  return inputs;
}

inline std::vector<uint8_t> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace FuzzInputs
