#pragma once
// Files that must hold their whole size on the disk from the moment they exist: a safe's
// container is created with every block allocated, so that a disk without room refuses it at
// once instead of failing a write deep inside the file system later. Also the limits that decide
// whether such a file can be made, and the replacement of one by another.
// Every function reports a failure by its errno value: 0 is success.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// What CreateAllocatedFile does with a file that is already at the path.
enum class ExistingFile {
  Refuse,                  // fails with EEXIST and leaves it as it is
  Replace,                 // empties it; removed when it cannot be grown
  ReplaceKeepingOnFailure  // empties it; keeps its name (at size 0) when it cannot be grown
};

// Creates the file (owner's read and write only), never through a link, and allocates size bytes
// of zeros in it. On failure nothing of a file this call created is left behind.
int CreateAllocatedFile(const std::string& path, uint64_t size, ExistingFile existing, uint32_t fatAttributes);

// The largest file the file system that holds the folder can store, and the process may write
// (its file-size resource limit); nothing when it cannot be told.
std::optional<uint64_t> MaxFileSize(const std::string& folder);

// Renames source over target in one step and makes the change durable: 0 or the errno.
int ReplaceFile(const std::string& source, const std::string& target);

}  // namespace Platform
