#pragma once
// Names in the host's folders: removing a file's name and making one folder.
#include <string>

namespace Platform {

// Removes the name (a link itself, never its target): 0 or the errno of the failure.
int RemoveFile(const std::string& path);

// Makes one folder with the permission bits (less the umask): 0 or the errno (EEXIST when
// anything has the name already).
int MakeFolder(const std::string& path, unsigned permissions);

}  // namespace Platform
