#include "fileman/virtual_buf.h"

#include <new>

#include "platform/private_mapping.h"

namespace VirtualMemory {

void* Commit(std::size_t bytes) {
  void* pages = Platform::MapPrivatePages(bytes);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

void Release(void* pages, std::size_t bytes) noexcept { Platform::UnmapPrivatePages(pages, bytes); }

}  // namespace VirtualMemory
