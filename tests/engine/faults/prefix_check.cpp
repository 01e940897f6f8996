#include "prefix_check.h"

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

bool LaterWriteExplains(const std::vector<TInPlaceWrite>& writes, size_t applied, uint32_t fileId, uint64_t position,
                        char value) {
  for (const TInPlaceWrite& write : writes) {
    if (write.Op < applied || write.FileId != fileId) continue;
    if (position >= write.Position && position < write.Position + write.Bytes.size() &&
        write.Bytes[position - write.Position] == value)
      return true;
  }
  return false;
}

// "" when the tree holds the state, allowing for in-place writes of operations from `applied` on.
std::string Difference(const TTreeModel& state, size_t applied, const std::vector<TInPlaceWrite>& writes,
                       const TTreeModel& recovered) {
  if (std::string shape = ShapeDifference(state, recovered); !shape.empty()) return shape;
  for (const auto& [path, file] : state.Files) {
    const std::string& found = recovered.Files.at(path).Bytes;
    for (uint64_t i = 0; i < file.Bytes.size(); ++i) {
      if (found[i] == file.Bytes[i] || LaterWriteExplains(writes, applied, file.Id, i, found[i])) continue;
      return "file " + path + " differs at byte " + std::to_string(i);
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
  for (size_t applied = 0; applied <= most; ++applied) {
    if (applied > 0) Apply(state, ops[applied - 1]);
    if (applied < least) continue;
    std::string difference = Difference(state, applied, writes, recovered);
    if (difference.empty()) {
      match.Found = true;
      match.Applied = applied;
      return match;
    }
    match.Difference = "after " + std::to_string(applied) + " operations (" +
                       (applied > 0 ? ops[applied - 1].Describe() : std::string("none")) + "): " + difference;
  }
  return match;
}

}  // namespace EFS::Testing
