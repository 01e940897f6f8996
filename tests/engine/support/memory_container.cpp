/*
 * Keeps a container's bytes in memory as a table of pages, where an empty entry stands for a page
 * not yet written and reads as the base image or as zeros. Synchronous and asynchronous block
 * calls alike go through Transfer, which applies the injected failures and the size limit and then
 * copies through CopyIn or CopyOut. The mutex guards the pages and the position; the two copy
 * helpers do not lock, so their callers do. Asynchronous calls move the data at once and put off
 * only the completion until WaitForIO.
 */
#include "memory_container.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/block.h"
#include "platform/system_error_text.h"

namespace EFS::Testing {

// Rounds up, so a partial last page still has an entry. No page takes memory until something is
// written to it.
TMemoryContainer::TMemoryContainer(uint64_t bytes) : size_(bytes), pages_((bytes + kPageSize - 1) / kPageSize) {}

TMemoryContainer::TMemoryContainer(const std::vector<uint8_t>& image) : TMemoryContainer(image.size()) {
  CopyIn(0, image.data(), image.size());
}

// Copies nothing into the pages: they stay empty and are read through base_ until a write touches
// them.
TMemoryContainer::TMemoryContainer(TUnchangedBase base) : TMemoryContainer(base.Image.size()) { base_ = base.Image; }

// Fills the part that lies past the base, or all of it when there is no base, with zeros.
void TMemoryContainer::CopyBase(uint64_t page, uint64_t inPage, uint8_t* to, uint64_t count) const {
  const uint64_t offset = page * kPageSize + inPage;
  const uint64_t fromBase = offset < base_.size() ? std::min<uint64_t>(count, base_.size() - offset) : 0;
  if (fromBase > 0) std::memcpy(to, base_.data() + offset, fromBase);
  std::memset(to + fromBase, 0, count - fromBase);
}

void TMemoryContainer::CopyOut(uint64_t offset, uint8_t* to, uint64_t count) const {
  while (count > 0) {
    const uint64_t inPage = offset % kPageSize;
    // At most up to the end of the current page, so a range that crosses pages is copied in
    // pieces.
    const uint64_t chunk = std::min(kPageSize - inPage, count);
    const std::vector<uint8_t>& page = pages_[offset / kPageSize];
    if (page.empty()) {
      CopyBase(offset / kPageSize, inPage, to, chunk);
    } else {
      std::memcpy(to, page.data() + inPage, chunk);
    }
    offset += chunk;
    to += chunk;
    count -= chunk;
  }
}

void TMemoryContainer::CopyIn(uint64_t offset, const uint8_t* from, uint64_t count) {
  while (count > 0) {
    const uint64_t inPage = offset % kPageSize;
    const uint64_t chunk = std::min(kPageSize - inPage, count);
    std::vector<uint8_t>& page = pages_[offset / kPageSize];
    static const uint8_t kZeros[kPageSize] = {};
    // Zeros over an unwritten page of no base leave it as it reads.
    const bool zeros = base_.empty() && std::memcmp(from, kZeros, chunk) == 0;
    if (!(page.empty() && zeros)) {
      if (page.empty()) {
        page.resize(kPageSize);
        // The whole page is filled from the base before the write goes in, because from now on the
        // page is read instead of the base, and the bytes around the written ones must stay as
        // they were.
        CopyBase(offset / kPageSize, 0, page.data(), kPageSize);
      }
      std::memcpy(page.data() + inPage, from, chunk);
    }
    offset += chunk;
    from += chunk;
    count -= chunk;
  }
}

std::vector<uint8_t> TMemoryContainer::Image() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<uint8_t> image(size_);
  CopyOut(0, image.data(), size_);
  return image;
}

std::vector<uint8_t> TMemoryContainer::RawBlock(uint64_t number, uint32_t blockSize) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<uint8_t> block(blockSize);
  CopyOut(number * blockSize, block.data(), blockSize);
  return block;
}

void TMemoryContainer::OverwriteRaw(uint64_t offset, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  CopyIn(offset, bytes.data(), bytes.size());
}

int64_t TMemoryContainer::GetSize() {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int64_t>(size_);
}

void TMemoryContainer::Seek(int64_t offset) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (offset < 0) throw SeekErr(WindowsErrorText(EINVAL));
  position_ = static_cast<uint64_t>(offset);
}

// All checks come before the copy, so a failed transfer leaves the image unchanged.
void TMemoryContainer::Transfer(uint64_t offset, void* buffer, uint32_t count, bool write) {
  // Outside the image's lock: a test may hold the scheduler here while it looks at the image.
  if (write && FailWrite.Fails(offset, count)) throw WriteErr(WindowsErrorText(EIO));
  if (!write && FailRead.Fails(offset, count)) throw ReadErr(WindowsErrorText(EIO));
  std::lock_guard<std::mutex> guard(mutex_);
  // A transfer that would run past the end is refused as a whole: a write as a full device, a read
  // as an I/O error.
  if (offset + count > size_) {
    if (write) throw WriteErr(WindowsErrorText(ENOSPC));
    throw ReadErr(WindowsErrorText(EIO));
  }
  if (write) {
    CopyIn(offset, static_cast<const uint8_t*>(buffer), count);
    // Called with the mutex held and the bytes already in place, so code run from here must not
    // call Image or RawBlock, which lock the same mutex.
    Written(offset, static_cast<const uint8_t*>(buffer), count);
  } else {
    CopyOut(offset, static_cast<uint8_t*>(buffer), count);
  }
}

// The lock is released before Transfer, which takes it itself. The position moves on only when the
// transfer succeeded, as an exception skips the last step.
void TMemoryContainer::Read(void* buffer, uint32_t count) {
  uint64_t offset = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    offset = position_;
  }
  Transfer(offset, buffer, count, false);
  std::lock_guard<std::mutex> guard(mutex_);
  position_ = offset + count;
}

void TMemoryContainer::Write(const void* buffer, uint32_t count) {
  uint64_t offset = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    offset = position_;
  }
  Transfer(offset, const_cast<void*>(buffer), count, true);
  std::lock_guard<std::mutex> guard(mutex_);
  position_ = offset + count;
}

void TMemoryContainer::ReadBlock(TBlock& block) { Read(block.Buffer(), block.Size()); }

void TMemoryContainer::WriteBlock(const TBlock& block) { Write(block.Buffer(), block.Size()); }

// An error does not reach the caller as an exception but is left on the block. The block joins the
// completions either way, so that WaitForIO calls EndIO for failed reads too.
void TMemoryContainer::ReadBlockAsync(TBlock& block) {
  try {
    Transfer(block.Number() * block.Size(), block.Buffer(), block.Size(), false);
    block.SetFlags(bfValid);
  } catch (const IContainer::Err&) {
    block.SetError(beRead);
  }
  block.Unpin();
  completions_.push_back(&block);
}

void TMemoryContainer::WriteBlockAsync(TBlock& block) {
  try {
    Transfer(block.Number() * block.Size(), block.Buffer(), block.Size(), true);
  } catch (const IContainer::Err&) {
    block.SetError(beWrite);
  }
  completions_.push_back(&block);
}

void TMemoryContainer::WaitForIO() {
  std::vector<TBlock*> completions;
  // Takes the list over before walking it, so an EndIO that starts another transfer cannot change
  // the vector being iterated.
  completions.swap(completions_);
  for (TBlock* block : completions) block->EndIO();
}

void TMemoryContainer::Written(uint64_t, const uint8_t*, uint32_t) {}

}  // namespace EFS::Testing
