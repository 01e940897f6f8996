#pragma once
// The stand-in for opening a file without sharing: an exclusive lock on the open file, taken at
// once or not at all. Every other opener that asks for it, in this process or another, fails;
// it ends when the descriptor is closed.
namespace Platform {

// 0, or the errno of the refusal (EWOULDBLOCK when another holds the lock).
int LockExclusive(int handle);

}  // namespace Platform
