#include "platform/private_mapping.h"

#include <sys/mman.h>

#include <cstring>

namespace Platform {

void* MapPrivatePages(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void UnmapPrivatePages(void* pages, std::size_t bytes) noexcept {
  if (pages == nullptr) return;
  // The pages may have held a file's clear bytes: they are wiped before they go back.
  explicit_bzero(pages, bytes);
  ::munmap(pages, bytes);
}

}  // namespace Platform
