#pragma once
// What the host tells about a file: its kind, size and times. The kind of a path is asked either
// of the path itself (a link is a link) or of what it leads to.
#include <cstdint>
#include <string>

namespace Platform {

enum class TFileKind { Regular, Folder, Link, Other };

struct TFileStatus {
  TFileKind Kind = TFileKind::Other;
  int64_t Size = 0;
  // Seconds since 1970.
  int64_t AccessTime = 0;
  int64_t ModificationTime = 0;
};

enum class TLinks { Follow, Refuse };

// 0 and the status, or the errno of the failure (ENOENT: nothing has this path).
int FileStatus(int handle, TFileStatus& status);
int PathStatus(const std::string& path, TLinks links, TFileStatus& status);

// Whether anything has the path (a link to nowhere too); a path that cannot be looked at
// for another reason than its absence counts as taken.
bool PathTaken(const std::string& path);

// Whether the path itself, never a link, is a regular file.
bool IsRegularFile(const std::string& path);

}  // namespace Platform
