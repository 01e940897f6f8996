#pragma once
// Large buffers taken straight from the system's virtual memory: private to the process,
// zero-filled when they arrive, wiped and given back whole when they go.
#include <cstddef>

namespace Platform {

// Readable and writable zero-filled pages for the byte count; nullptr when the system has none
// (or for no bytes at all).
void* MapPrivatePages(std::size_t bytes);
// Wipes and gives back pages MapPrivatePages handed out, with the same byte count; nullptr is ignored.
void UnmapPrivatePages(void* pages, std::size_t bytes) noexcept;

}  // namespace Platform
