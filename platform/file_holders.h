#pragma once
// Whether another program still holds a file open, as far as Linux lets a program tell: nothing
// stops a program from opening a file, so this is a hint for the user, never a lock.
#include <string>

namespace Platform {

// 0 when the file can be opened and no other open file of it is known; EBUSY when one is;
// otherwise the errno of opening it. A write lease answers for every process of the machine;
// where the file system grants no lease, the process table is asked instead.
int CheckFileNotHeld(const std::string& path);

// Whether any process whose open files this user may see has the file open: every entry of
// /proc/<pid>/fd that leads to the same file. The caller's own open files count as well.
bool IsOpenByAnyProcess(const std::string& path);

}  // namespace Platform
