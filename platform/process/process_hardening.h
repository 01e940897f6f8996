#pragma once
// Keeps decrypted data out of core files: no core dump, and a process that other processes of
// the user may not trace or read.
namespace Platform {

// Sets the core-file limit to 0 and makes the process non-dumpable. 0, or the errno of the
// first step that failed.
int DisableCoreDumps();

// Whether both hold now.
bool CoreDumpsDisabled();

}  // namespace Platform
