#pragma once
// A byte buffer aligned for unbuffered container I/O that grows on demand and keeps its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/block.h"

namespace EFS {

class TAlignedBuffer {
 public:
  // Room for at least bytes; the contents are not kept when it grows.
  uint8_t* Reserve(size_t bytes) {
    if (bytes > size_) {
      const size_t rounded = (bytes + kBlockBufferAlignment - 1) / kBlockBufferAlignment * kBlockBufferAlignment;
      data_.reset(static_cast<uint8_t*>(std::aligned_alloc(kBlockBufferAlignment, rounded)));
      size_ = data_ ? rounded : 0;
      if (!data_) throw std::bad_alloc();
    }
    return data_.get();
  }
  uint8_t* Data() const { return data_.get(); }

 private:
  struct TFree {
    void operator()(uint8_t* data) const { std::free(data); }
  };

  std::unique_ptr<uint8_t, TFree> data_;
  size_t size_ = 0;
};

}  // namespace EFS
