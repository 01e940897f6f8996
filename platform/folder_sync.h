#pragma once
// Making the names of a folder durable: after a file was created or renamed in it, the entry
// survives a crash only once the folder itself is synced.
#include <string>

namespace Platform {

// 0, or the errno of the failure. A file system that cannot sync a folder at all (EINVAL), and a
// folder the user may write but not read (EACCES), leave the names as they are: 0 as well.
int SyncFolder(const std::string& folder);

// The folder of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

}  // namespace Platform
