#pragma once
// Chunk buffers passed back and forth between two threads of one copy: one side fills an empty
// buffer and hands it over full, the other empties it and hands it back, so that reading the next
// chunk and writing the current one go on at the same time. Full chunks arrive in the order they
// were handed over. Close ends the waits of both sides for good, so that either side can leave
// early (a failure, a cancel) without the other waiting forever.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "fileman/virtual_buf.h"

class TChunkHandoff {
 public:
  struct TChunk {
    uint8_t* Data = nullptr;
    uint64_t Count = 0;  // 0 marks the end of the file
  };

  TChunkHandoff(size_t chunks, size_t chunkBytes);
  TChunkHandoff(const TChunkHandoff&) = delete;
  TChunkHandoff& operator=(const TChunkHandoff&) = delete;

  size_t ChunkBytes() const { return chunkBytes_; }

  // The filling side: an empty buffer, waiting for one; null once closed.
  uint8_t* TakeEmpty();
  // Nothing happens once closed.
  void PutFull(const TChunk& chunk);

  // The emptying side: the next full chunk, waiting for it; false once closed.
  bool TakeFull(TChunk& chunk);
  void PutEmpty(uint8_t* buffer);

  void Close();

 private:
  const size_t chunkBytes_;
  TVirtualBuf<uint8_t> memory_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<uint8_t*> empty_;
  std::deque<TChunk> full_;
  bool closed_ = false;
};
