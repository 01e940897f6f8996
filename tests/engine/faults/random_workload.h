#pragma once
// A random but seeded workload of whole-file-system operations: make folders, create, write
// over and past a file's bytes, append, truncate, rename and move, remove files and empty
// folders. Each operation is valid on the tree it is drawn from, and changes what the tree
// holds in exactly one transaction of the engine; the same seed and start tree always give the
// same operations.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tree_model.h"

namespace EFS {
class TEFilesystem;
}

namespace EFS::Testing {

enum class TOpKind { MakeDir, Create, Write, Truncate, Rename, Remove, RemoveDir };

struct TOp {
  TOpKind Kind = TOpKind::MakeDir;
  std::string Path;
  std::string Target;     // Rename
  uint64_t Position = 0;  // Write
  uint32_t Length = 0;    // Write
  uint32_t Salt = 0;      // Write: picks the bytes
  uint64_t Size = 0;      // Truncate

  // The bytes a Write writes.
  std::string Data() const;
  std::string Describe() const;
};

class TRandomWorkload {
 public:
  // Keeps the files' bytes within the budget, so that a container of a few MiB never fills.
  TRandomWorkload(TTreeModel start, uint64_t seed, uint64_t byteBudget = 2 * 1024 * 1024);

  // Draws the next operation and applies it to the model.
  TOp Next();
  const TTreeModel& Model() const { return model_; }

 private:
  std::string NewName(char kind);
  std::string AnyFolder();
  TOp DrawMakeDir();
  TOp DrawCreate();
  TOp DrawWrite();
  TOp DrawTruncate();
  TOp DrawRename();
  TOp DrawRemove();
  TOp DrawRemoveDir();

  TTreeModel model_;
  std::mt19937_64 random_;
  uint64_t seed_;
  uint64_t drawn_ = 0;
  uint64_t byteBudget_;
};

// The operation on the engine; its errors pass out.
void Apply(TEFilesystem& fs, const TOp& op);
// The operation on a model, where it must be valid.
void Apply(TTreeModel& model, const TOp& op);

}  // namespace EFS::Testing
