#include "fileman/chunk_handoff.h"

TChunkHandoff::TChunkHandoff(size_t chunks, size_t chunkBytes) : chunkBytes_(chunkBytes), memory_(chunks * chunkBytes) {
  for (size_t i = 0; i < chunks; ++i) empty_.push_back(memory_.Data() + i * chunkBytes);
}

uint8_t* TChunkHandoff::TakeEmpty() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return closed_ || !empty_.empty(); });
  if (closed_) return nullptr;
  uint8_t* buffer = empty_.front();
  empty_.pop_front();
  return buffer;
}

void TChunkHandoff::PutFull(const TChunk& chunk) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (closed_) return;
    full_.push_back(chunk);
  }
  changed_.notify_all();
}

bool TChunkHandoff::TakeFull(TChunk& chunk) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return closed_ || !full_.empty(); });
  if (closed_) return false;
  chunk = full_.front();
  full_.pop_front();
  return true;
}

void TChunkHandoff::PutEmpty(uint8_t* buffer) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (closed_) return;
    empty_.push_back(buffer);
  }
  changed_.notify_all();
}

void TChunkHandoff::Close() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  changed_.notify_all();
}
