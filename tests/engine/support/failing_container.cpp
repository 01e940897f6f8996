/*
 * Passes writes on to the device until the chosen one, then fails or drops them. Admit decides
 * this for synchronous writes, while WriteBlockAsync decides for itself and leaves the block for
 * WaitForIO to complete.
 */
#include "failing_container.h"

#include <cerrno>

#include "engine/block.h"
#include "platform/system_error_text.h"

namespace EFS::Testing {

bool TFailingContainer::Admit(uint32_t count) {
  // Compares the count before this write: with firstFailing_ at 2, writes 0 and 1 pass and the
  // third does not.
  if (writes_++ < firstFailing_) return true;
  if (mode_ == TMode::FailWithEIO) throw WriteErr(WindowsErrorText(EIO));
  position_ += count;
  device_.Seek(position_);
  return false;
}

void TFailingContainer::Seek(int64_t offset) {
  device_.Seek(offset);
  position_ = offset;
}

void TFailingContainer::Read(void* buffer, uint32_t count) {
  device_.Read(buffer, count);
  position_ += count;
}

void TFailingContainer::ReadBlock(TBlock& block) { Read(block.Buffer(), block.Size()); }

void TFailingContainer::Write(const void* buffer, uint32_t count) {
  if (!Admit(count)) return;
  device_.Write(buffer, count);
  position_ += count;
}

void TFailingContainer::WriteBlock(const TBlock& block) { Write(block.Buffer(), block.Size()); }

void TFailingContainer::WriteBlockAsync(TBlock& block) {
  if (writes_++ < firstFailing_) {
    device_.WriteBlockAsync(block);
    return;
  }
  if (mode_ == TMode::FailWithEIO) block.SetError(beWrite);
  completions_.push_back(&block);
}

void TFailingContainer::WaitForIO() {
  device_.WaitForIO();
  std::vector<TBlock*> completions;
  // Emptied before the loop, so a write started from within EndIO would join the next round.
  completions.swap(completions_);
  for (TBlock* block : completions) block->EndIO();
}

}  // namespace EFS::Testing
