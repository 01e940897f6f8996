#pragma once
#include <cstdint>
#include <string>

namespace Bench {

enum class TContainerSpace {
  Sparse,  // no block on the disk yet: every first write also allocates
  // Every block written once with zeros and on the disk, as in a container in use, or one made
  // on a file system without sparse files
  Written,
};

// A file of bytes at path, made anew, for a container to be formatted in.
bool MakeContainerFile(const std::string& path, uint64_t bytes, TContainerSpace space = TContainerSpace::Sparse);

}  // namespace Bench
