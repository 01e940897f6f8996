#include "fileman/virtual_buf.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace VirtualMemory {

void* Commit(std::size_t bytes) {
  if (bytes == 0) throw std::bad_alloc();
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

void Release(void* pages, std::size_t bytes) noexcept {
  if (pages == nullptr) return;
  // The copy buffer held a file's clear bytes: they go before the pages do.
  explicit_bzero(pages, bytes);
  ::munmap(pages, bytes);
}

}  // namespace VirtualMemory
