#pragma once
// Chunk buffers passed back and forth between two threads of one copy: one side fills an empty
// buffer and hands it over full, the other empties it and hands it back, so that reading the next
// chunk and writing the current one go on at the same time. Full chunks arrive in the order they
// were handed over. Close ends the waits of both sides for good, so that either side can leave
// early (a failure, a cancel) without the other waiting forever.
//
// The buffers lie one after the other in one block of memory and go round in turn, so that full
// chunks that follow each other mostly lie side by side: the emptying side may take such a run
// at once, as one range of memory, and move it in one transfer.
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
    size_t Buffers = 1;  // the buffers the bytes span, side by side
  };

  TChunkHandoff(size_t chunks, size_t chunkBytes);
  TChunkHandoff(const TChunkHandoff&) = delete;
  TChunkHandoff& operator=(const TChunkHandoff&) = delete;

  size_t ChunkBytes() const { return chunkBytes_; }

  // The filling side: an empty buffer, waiting for one; null once closed.
  uint8_t* TakeEmpty();
  // Nothing happens once closed.
  void PutFull(const TChunk& chunk);

  // The emptying side: the next full chunk, waiting for it, joined with the full chunks already
  // waiting behind it as long as each one before is a whole buffer and they lie side by side, up
  // to maxBuffers; false once closed. The end of the file is never joined to bytes.
  bool TakeFull(TChunk& chunk, size_t maxBuffers = 1);
  // Gives back every buffer of a chunk taken.
  void PutEmpty(const TChunk& chunk);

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
