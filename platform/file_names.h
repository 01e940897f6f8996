#pragma once
// Names in the host's folders: listing a folder, removing a file's name and making one folder.
#include <string>
#include <vector>

namespace Platform {

// Removes the name (a link itself, never its target): 0 or the errno of the failure.
int RemoveFile(const std::string& path);

// Makes one folder with the permission bits (less the umask): 0 or the errno (EEXIST when
// anything has the name already).
int MakeFolder(const std::string& path, unsigned permissions);

// The names in the folder as the disk holds them, bytes that need not be UTF-8, without "." and
// "..", in no particular order: 0 or the errno of the failure.
int ListFolderNames(const std::string& folder, std::vector<std::string>& names);

}  // namespace Platform
