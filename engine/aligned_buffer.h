#pragma once
// A byte buffer aligned for unbuffered container I/O that grows on demand and keeps its size. It
// comes straight from the system's pages, on large pages where it is large enough, so that the
// disk moves it in few pieces.
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/block.h"
#include "platform/private_mapping.h"

namespace EFS {

class TAlignedBuffer {
 public:
  TAlignedBuffer() = default;
  ~TAlignedBuffer() { Platform::UnmapPrivatePages(data_, size_); }
  TAlignedBuffer(const TAlignedBuffer&) = delete;
  TAlignedBuffer& operator=(const TAlignedBuffer&) = delete;

  // Room for at least bytes; the contents are not kept when it grows.
  uint8_t* Reserve(size_t bytes) {
    if (bytes > size_) {
      const size_t rounded = (bytes + kBlockBufferAlignment - 1) / kBlockBufferAlignment * kBlockBufferAlignment;
      Platform::UnmapPrivatePages(data_, size_);
      data_ = static_cast<uint8_t*>(Platform::MapPrivatePages(rounded));
      size_ = data_ ? rounded : 0;
      if (!data_) throw std::bad_alloc();
    }
    return data_;
  }
  uint8_t* Data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace EFS
