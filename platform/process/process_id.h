#pragma once
// The running process as the system knows it.
namespace Platform {

// The process's own id, as other processes see it in /proc.
int ProcessId();

}  // namespace Platform
