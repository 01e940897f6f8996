#pragma once
#include <cstdint>
#include <string>

namespace Bench {

// An empty (sparse) file of bytes at path, made anew, for a container to be formatted in.
bool MakeContainerFile(const std::string& path, uint64_t bytes);

}  // namespace Bench
