/*
 * Wraps the POSIX calls on names in folders and returns their failures as errno values.
 */
#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace Platform {

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int MakeFolder(const std::string& path, unsigned permissions) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int ListFolderNames(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return errno;
  for (;;) {
    // readdir returns null both at the end and on failure, and sets errno only on failure; a value
    // left from an earlier call would make a normal end look like an error.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) return errno;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
}

}  // namespace Platform
