#pragma once
// Folders that only their owner may enter, for clear copies of files of the safe.
#include <optional>
#include <string>

namespace Platform {

// The user's private temporary folder: "kelvane" below $XDG_RUNTIME_DIR, or "kelvane-<uid>"
// below $TMPDIR (else /tmp) when there is no runtime folder. It is made with mode 0700 when
// missing; an existing one must be a folder of the user's own, not a link, and is closed to
// everybody else. Empty on failure, with errno telling why.
std::optional<std::string> PrivateTempFolder();

// Makes the folder and every missing folder above it with mode 0700 (less the umask); folders
// that exist are left as they are. 0, or the errno of the failure.
int MakeFolders(const std::string& path);

}  // namespace Platform
