#include "platform/private_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

void* MapAnonymous(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

// Maps a large page more than asked for and gives back the slack on both sides of the first
// large-page boundary, so that the mapping keeps exactly the byte count from there.
void* MapOnLargePages(std::size_t bytes) {
  auto* wide = static_cast<uint8_t*>(MapAnonymous(bytes + kLargePageBytes));
  if (wide == nullptr) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(wide);
  const std::size_t head = (kLargePageBytes - address % kLargePageBytes) % kLargePageBytes;
  uint8_t* pages = wide + head;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t kept = (bytes + page - 1) / page * page;
  if (head > 0) ::munmap(wide, head);
  ::munmap(pages + kept, kLargePageBytes - head);
  // Only a wish: without large pages the mapping works as well, on small ones.
  ::madvise(pages, kept, MADV_HUGEPAGE);
  return pages;
}

}  // namespace

void* MapPrivatePages(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return bytes >= kLargePageBytes ? MapOnLargePages(bytes) : MapAnonymous(bytes);
}

void UnmapPrivatePages(void* pages, std::size_t bytes) noexcept {
  if (pages == nullptr) return;
  // The pages may have held a file's clear bytes: they are wiped before they go back.
  explicit_bzero(pages, bytes);
  ::munmap(pages, bytes);
}

}  // namespace Platform
