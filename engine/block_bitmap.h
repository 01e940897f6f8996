#pragma once
// One allocation bitmap, one bit per container block: finds runs of free bits first fit from a
// search hint, and remembers which pages (blocks of its stream) changed since they were written.
// Every operation holds the bitmap's re-entrant lock; its writer holds it across a walk of the
// dirty pages with Lock and Unlock.
#include <cstdint>
#include <memory>

#include "engine/efexception.h"
#include "engine/eflocks.h"

namespace EFS {

class TBlockBitmap {
 public:
  class Err : public EFException {
   public:
    Err() : EFException(u"Could not allocate memory for bitmap!") {}
  };

  // All bits clear, every page clean, hint 0. Raises Err when the image cannot be held.
  TBlockBitmap(uint16_t pageSize, uint64_t bitCount);
  // Wipes the image and the dirty flags.
  ~TBlockBitmap();
  TBlockBitmap(const TBlockBitmap&) = delete;
  TBlockBitmap& operator=(const TBlockBitmap&) = delete;

  // False for a bit at or beyond the bit count. Setting moves the hint behind the bit;
  // clearing moves it onto the bit and clears the full flag.
  bool SetBit(uint64_t bit);
  bool ClearBit(uint64_t bit);
  bool TestBit(uint64_t bit);
  // Clears first .. first + count - 1; false, changing nothing, when that passes the bit count.
  bool ClearRange(uint64_t first, uint64_t count);
  // The first bit of a run of wanted free bits, searched from the hint and wrapping once to
  // bit 0, or -1. Marks nothing used. On failure run (when given) holds the length of the free
  // run before the last set bit of the final pass, or -1 when no set bit was met.
  int64_t FindFree(int64_t wanted, int64_t* run = nullptr);
  void MarkAllDirty();

  uint32_t ByteSize() const { return byteSize_; }
  uint64_t BitCount() const { return bitCount_; }
  uint16_t PageSize() const { return pageSize_; }
  uint16_t PageCount() const { return pageCount_; }
  // The whole image, for loading and writing it; use it while holding the lock.
  uint8_t* Image() { return image_.get(); }
  bool IsPageDirty(uint16_t page);
  void ResetPageDirty(uint16_t page);
  uint64_t Hint();
  bool IsFull();

  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }

 private:
  bool Test(uint64_t bit) const { return (image_[bit / 8] >> (bit % 8)) & 1; }
  void MarkDirty(uint64_t bit);
  int64_t SearchFrom(uint64_t start, int64_t wanted, int64_t* run, uint64_t& setBitsSeen);

  uint32_t byteSize_;
  uint64_t hint_ = 0;
  uint64_t bitCount_;
  std::unique_ptr<uint8_t[]> image_;
  bool full_ = false;
  std::unique_ptr<uint8_t[]> dirtyPages_;
  uint16_t pageCount_;
  uint16_t pageSize_;
  TCritSection lock_;
};

}  // namespace EFS
