#pragma once
// The timings and sizes of the block manager and its journal. The defaults are the engine's;
// tests shorten the waits.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace EFS {

struct TJournalSettings {
  // An open group is handed to the writer by the first commit this long after the last hand-over...
  std::chrono::milliseconds HandOverInterval{2000};
  // ...or by the commit that brings it to this many blocks.
  uint32_t GroupBlockLimit = 100;
  // The writer thread sleeps at most this long when nothing wakes it.
  std::chrono::milliseconds WriterWait{2000};
  // Committed blocks the journal cache aims to hold. Blocks whose groups have reached their home
  // places are dropped beyond it and read again when needed; the others stay.
  uint32_t CacheBlockLimit = 2048;
};

struct TBlockManagerSettings {
  // Block transfers run on the scheduler's threads, beside the callers; synchronous, each runs at
  // once on the thread that submits it. Tests and fuzzing, which move few blocks at a time, go
  // faster without the hand-overs between threads.
  bool SynchronousIO = false;
  // The pause after the worker threads start.
  std::chrono::milliseconds StartPause{2000};
  // Bytes of block buffers the block cache aims to hold.
  size_t CacheBudget = 0x1000000;
  // Inodes the file system aims to keep in memory, with the entries of the folders that name
  // them. Beyond it, the least recently used folders that no handle, listing or current folder
  // holds are unloaded, and their entries and inodes read again when next needed.
  uint32_t InodeCacheLimit = 16384;
  TJournalSettings Journal;
};

}  // namespace EFS
