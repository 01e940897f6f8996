#pragma once
// A large buffer taken straight from the system's virtual memory: zero-filled when it arrives,
// wiped and given back whole when it goes. Used for the 4 MiB copy buffer and the 5 MiB block of zeros
// of the audit log.
#include <cstddef>

namespace VirtualMemory {
// Zero-filled pages for the byte count; raises std::bad_alloc when the system has none.
void* Commit(std::size_t bytes);
void Release(void* pages, std::size_t bytes) noexcept;
}  // namespace VirtualMemory

template <typename T>
class TVirtualBuf {
 public:
  explicit TVirtualBuf(std::size_t bytes) : data_(static_cast<T*>(VirtualMemory::Commit(bytes))), size_(bytes) {}
  ~TVirtualBuf() { VirtualMemory::Release(data_, size_); }
  TVirtualBuf(const TVirtualBuf&) = delete;
  TVirtualBuf& operator=(const TVirtualBuf&) = delete;

  T* Data() const { return data_; }
  // In bytes.
  std::size_t Size() const { return size_; }

 private:
  T* data_;
  std::size_t size_;
};
