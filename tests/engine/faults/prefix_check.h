#pragma once
// Whether a file system found after a fault holds what the engine promises: exactly the first k
// operations of the workload that ran, for some k the caller bounds (the operations known to be
// on the container, and those begun). Metadata is journaled, so names, kinds and sizes must
// match that state exactly. File data written over bytes a file already had goes to its blocks
// in place, outside the journal: a block of a file may already hold the data of writes beyond k
// (as it stood after one of them), never a mix of a write's bytes and the bytes it covered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tree_model.h"

namespace EFS::Testing {

struct TPrefixMatch {
  bool Found = false;
  size_t Applied = 0;  // k, when found
  // When not found: how the tree differs from the last state with its names and sizes, else
  // from the state after `most`.
  std::string Difference;
};

TPrefixMatch MatchPrefix(const TTreeModel& start, uint64_t seed, size_t least, size_t most,
                         const TTreeModel& recovered);

}  // namespace EFS::Testing
