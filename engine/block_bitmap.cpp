/*
 * Keeps one bit per block in a byte image and looks for runs of free bits, first from hint_ to the
 * end and then, if need be, once more from bit 0. Setting and clearing bits move the hint and mark
 * the page they touch as dirty. FindFree reserves nothing, so a caller that must not race others
 * holds Lock from the search until it has set the bits.
 */
#include "engine/block_bitmap.h"

#include <cstring>
#include <new>

#include "engine/bitmap_format.h"

namespace EFS {

namespace {
std::unique_ptr<uint8_t[]> ZeroedBytes(size_t count) {
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[count ? count : 1]());
  if (!bytes) throw TBlockBitmap::Err();
  return bytes;
}
}  // namespace

TBlockBitmap::TBlockBitmap(uint16_t pageSize, uint64_t bitCount) : bitCount_(bitCount), pageSize_(pageSize) {
  const uint64_t byteSize = BitmapFormat::ByteSizeFor(bitCount);
  // Both limits are checked in 64 bits before the values are narrowed. With 20000 bits and
  // 512-byte pages the image takes 2500 bytes, so pageCount is (2500 + 511) / 512 = 5.
  if (pageSize == 0 || byteSize > UINT32_MAX) throw Err();
  const uint64_t pageCount = (byteSize + pageSize - 1) / pageSize;
  if (pageCount > UINT16_MAX) throw Err();
  byteSize_ = static_cast<uint32_t>(byteSize);
  pageCount_ = static_cast<uint16_t>(pageCount);
  image_ = ZeroedBytes(byteSize_);
  dirtyPages_ = ZeroedBytes(pageCount_);
}

TBlockBitmap::~TBlockBitmap() {
  explicit_bzero(image_.get(), byteSize_);
  explicit_bzero(dirtyPages_.get(), pageCount_);
}

bool TBlockBitmap::SetBit(uint64_t bit) {
  TCritGuard guard(lock_);
  if (bit >= bitCount_) return false;
  image_[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  hint_ = bit + 1;
  MarkDirty(bit);
  return true;
}

bool TBlockBitmap::ClearBit(uint64_t bit) {
  TCritGuard guard(lock_);
  if (bit >= bitCount_) return false;
  image_[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
  hint_ = bit;
  full_ = false;
  MarkDirty(bit);
  return true;
}

bool TBlockBitmap::TestBit(uint64_t bit) {
  TCritGuard guard(lock_);
  return bit < bitCount_ && Test(bit);
}

bool TBlockBitmap::ClearRange(uint64_t first, uint64_t count) {
  TCritGuard guard(lock_);
  // Compared by subtraction, since first + count could overflow. With 100 bits and a count of 10,
  // first may be at most 90.
  if (count > bitCount_ || first > bitCount_ - count) return false;
  hint_ = first;
  for (uint64_t bit = first; bit < first + count; ++bit) ClearBit(bit);
  return true;
}

int64_t TBlockBitmap::FindFree(int64_t wanted, int64_t* run) {
  TCritGuard guard(lock_);
  if (run) *run = -1;
  if (wanted <= 0 || static_cast<uint64_t>(wanted) > bitCount_ || full_) return -1;

  const uint64_t start = hint_;
  uint64_t setBitsSeen = 0;
  int64_t found = SearchFrom(start, wanted, run, setBitsSeen);
  if (found < 0 && start > 0) {
    // Wrap once: a full pass from bit 0, which also covers the bits already seen.
    hint_ = 0;
    if (run) *run = -1;
    setBitsSeen = 0;
    found = SearchFrom(0, wanted, run, setBitsSeen);
  }
  // full_ makes later searches return at once until a bit is cleared. The count of set bits
  // decides it, since a bitmap with free bits can still lack a run that is long enough.
  if (found < 0 && setBitsSeen == bitCount_) full_ = true;
  return found;
}

int64_t TBlockBitmap::SearchFrom(uint64_t start, int64_t wanted, int64_t* run, uint64_t& setBitsSeen) {
  int64_t length = 0;
  uint64_t runStart = 0;
  uint64_t bit = start;
  while (bit < bitCount_) {
    // Whole bytes that cannot end the search are passed in one step.
    if (bit % 8 == 0 && bitCount_ - bit >= 8) {
      const uint8_t byte = image_[bit / 8];
      if (byte == 0xFF) {
        setBitsSeen += 8;
        length = 0;
        if (run) *run = 0;
        bit += 8;
        continue;
      }
      // The byte step stays short of the end of a run so that the bit steps below can stop on the
      // exact bit. For wanted 20, two zero bytes bring length to 16; a third is read bit by bit
      // and ends the search after 4 bits.
      if (byte == 0 && length + 8 < wanted) {
        if (length == 0) runStart = bit;
        length += 8;
        bit += 8;
        continue;
      }
    }
    if (Test(bit)) {
      ++setBitsSeen;
      if (run) *run = length;
      length = 0;
    } else {
      if (length == 0) runStart = bit;
      if (++length == wanted) {
        if (run) *run = length;
        hint_ = runStart + static_cast<uint64_t>(wanted);
        return static_cast<int64_t>(runStart);
      }
    }
    ++bit;
  }
  return -1;
}

void TBlockBitmap::MarkAllDirty() {
  TCritGuard guard(lock_);
  std::memset(dirtyPages_.get(), 1, pageCount_);
}

bool TBlockBitmap::IsPageDirty(uint16_t page) {
  TCritGuard guard(lock_);
  return page < pageCount_ && dirtyPages_[page] != 0;
}

void TBlockBitmap::ResetPageDirty(uint16_t page) {
  TCritGuard guard(lock_);
  if (page < pageCount_) dirtyPages_[page] = 0;
}

uint64_t TBlockBitmap::Hint() {
  TCritGuard guard(lock_);
  return hint_;
}

bool TBlockBitmap::IsFull() {
  TCritGuard guard(lock_);
  return full_;
}

void TBlockBitmap::MarkDirty(uint64_t bit) { dirtyPages_[BitmapFormat::WordOffsetOf(bit) / pageSize_] = 1; }

}  // namespace EFS
