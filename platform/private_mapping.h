#pragma once
// Large buffers taken straight from the system's virtual memory: private to the process,
// zero-filled when they arrive, wiped and given back whole when they go.
//
// A mapping of kLargePageBytes or more starts on a large-page boundary and asks the system for
// large pages. A disk moves a buffer in one piece per physically contiguous stretch, so a transfer
// from scattered small pages is cut into many small requests: on a virtual disk a 4 MiB transfer
// from large pages ran two to three times as fast as the same transfer from small ones.
#include <cstddef>

namespace Platform {

inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// Readable and writable zero-filled pages for the byte count; nullptr when the system has none
// (or for no bytes at all).
void* MapPrivatePages(std::size_t bytes);
// Wipes and gives back pages MapPrivatePages handed out, with the same byte count; nullptr is ignored.
void UnmapPrivatePages(void* pages, std::size_t bytes) noexcept;

}  // namespace Platform
