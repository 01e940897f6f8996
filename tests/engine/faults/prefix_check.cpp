#include "prefix_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "random_workload.h"

namespace EFS::Testing {

namespace {

// Bytes an operation writes over a file in place.
struct TInPlaceWrite {
  size_t Op;
  uint32_t FileId;
  uint64_t Position;
  std::string Bytes;
};

// The harnesses format with blocks of this size; the engine writes a file's data block by block.
constexpr uint64_t kFileBlockSize = 4096;

// Whether a block of the file, [start, end), holds the state's bytes with the in-place writes of
// operations from `applied` on laid over them up to one of those writes: the block cache writes
// a block whole, as it stood after some write, so a block never mixes a write's bytes with the
// bytes that write covered.
bool BlockHoldsAState(const std::vector<TInPlaceWrite>& writes, size_t applied, uint32_t fileId, std::string expected,
                      std::string_view found, uint64_t start) {
  if (found == expected) return true;
  const uint64_t end = start + expected.size();
  for (const TInPlaceWrite& write : writes) {
    if (write.Op < applied || write.FileId != fileId) continue;
    const uint64_t from = std::max(start, write.Position);
    const uint64_t to = std::min(end, write.Position + write.Bytes.size());
    if (from >= to) continue;
    std::copy_n(write.Bytes.begin() + static_cast<std::ptrdiff_t>(from - write.Position), to - from,
                expected.begin() + static_cast<std::ptrdiff_t>(from - start));
    if (found == expected) return true;
  }
  return false;
}

// "" when the tree holds the state, allowing for in-place writes of operations from `applied` on.
std::string Difference(const TTreeModel& state, size_t applied, const std::vector<TInPlaceWrite>& writes,
                       const TTreeModel& recovered) {
  if (std::string shape = ShapeDifference(state, recovered); !shape.empty()) return shape;
  for (const auto& [path, file] : state.Files) {
    const std::string_view found = recovered.Files.at(path).Bytes;
    for (uint64_t start = 0; start < file.Bytes.size(); start += kFileBlockSize) {
      const std::string expected = file.Bytes.substr(start, kFileBlockSize);
      if (BlockHoldsAState(writes, applied, file.Id, expected, found.substr(start, expected.size()), start)) continue;
      return "file " + path + " differs in its block at byte " + std::to_string(start);
    }
  }
  return "";
}

}  // namespace

TPrefixMatch MatchPrefix(const TTreeModel& start, uint64_t seed, size_t least, size_t most,
                         const TTreeModel& recovered) {
  std::vector<TOp> ops;
  std::vector<TInPlaceWrite> writes;
  TRandomWorkload workload(start, seed);
  for (size_t i = 0; i < most; ++i) {
    ops.push_back(workload.Next());
    const TOp& op = ops.back();
    // A write leaves its file where it was.
    if (op.Kind == TOpKind::Write) writes.push_back({i, workload.Model().Files.at(op.Path).Id, op.Position, op.Data()});
  }

  TTreeModel state = start;
  TPrefixMatch match;
  // A state whose names and sizes match tells more than the last one tried.
  bool shapeMatched = false;
  for (size_t applied = 0; applied <= most; ++applied) {
    if (applied > 0) Apply(state, ops[applied - 1]);
    if (applied < least) continue;
    const bool sameShape = ShapeDifference(state, recovered).empty();
    std::string difference = Difference(state, applied, writes, recovered);
    if (difference.empty()) {
      match.Found = true;
      match.Applied = applied;
      return match;
    }
    if (shapeMatched && !sameShape) continue;
    shapeMatched = sameShape;
    match.Difference = "after " + std::to_string(applied) + " operations (" +
                       (applied > 0 ? ops[applied - 1].Describe() : std::string("none")) + "): " + difference;
  }
  return match;
}

}  // namespace EFS::Testing
