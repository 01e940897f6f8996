/*
 * Two queues under one lock carry the buffers round: TakeEmpty, PutFull, TakeFull, PutEmpty, and
 * back again. The memory is allocated once and only pointers into it travel. Both waits also end
 * on closed_, after which the takes fail and the puts do nothing.
 */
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
    full_.push_back({chunk.Data, chunk.Count, 1});
  }
  // Both sides wait on this one condition, so all are woken and each checks its own queue.
  changed_.notify_all();
}

bool TChunkHandoff::TakeFull(TChunk& chunk, size_t maxBuffers) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return closed_ || !full_.empty(); });
  if (closed_) return false;
  chunk = full_.front();
  full_.pop_front();
  while (chunk.Count > 0 && chunk.Buffers < maxBuffers && !full_.empty()) {
    const TChunk& next = full_.front();
    // With 4096-byte buffers, 8192 bytes over 2 buffers may grow further; 5000 over 2 may not, as
    // the last buffer has a gap behind its bytes.
    const bool whole = chunk.Count == chunk.Buffers * chunkBytes_;
    if (!whole || next.Count == 0 || next.Data != chunk.Data + chunk.Count) break;
    chunk.Count += next.Count;
    ++chunk.Buffers;
    full_.pop_front();
  }
  return true;
}

void TChunkHandoff::PutEmpty(const TChunk& chunk) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (closed_) return;
    for (size_t i = 0; i < chunk.Buffers; ++i) empty_.push_back(chunk.Data + i * chunkBytes_);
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
