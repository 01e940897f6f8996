#include "fileman/chunk_pump.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/efstream.h"
#include "fileman/chunk_handoff.h"
#include "fileman/fileman.h"
#include "fileman/virtual_buf.h"

namespace {

constexpr size_t kChunkBytes = kPumpChunkBytes;
// One buffer filled while the other is emptied.
constexpr size_t kOverlapBuffers = 2;
// Writing a file known to be large behind, the disk gets room to fall behind the safe for a while
// and to catch up with larger writes, which it takes several transfers at a time.
constexpr size_t kWriteBehindBuffers = 8;
constexpr size_t kWriteBehindRunBuffers = 4;
// Buffers are wiped before they go back to the system, so a small file gets a small one.
constexpr uint64_t kPageBytes = 4096;

// The buffers of one copy.
struct TPumpShape {
  size_t bufferBytes = kChunkBytes;
  size_t buffers = kOverlapBuffers;
  // The most buffers the helper writes in one call.
  size_t runBuffers = 1;
};

TPumpShape ShapeFor(TChunkOverlap overlap, uint64_t expectedBytes) {
  TPumpShape shape;
  if (expectedBytes < kChunkBytes) {
    shape.bufferBytes =
        static_cast<size_t>(std::max<uint64_t>(kPageBytes, (expectedBytes + kPageBytes - 1) / kPageBytes * kPageBytes));
  }
  // A file of unknown size keeps to the least memory.
  if (overlap == TChunkOverlap::WriteBehind && expectedBytes != kPumpSizeUnknown) {
    const uint64_t chunks = (expectedBytes + kChunkBytes - 1) / kChunkBytes;
    shape.buffers = static_cast<size_t>(std::clamp<uint64_t>(chunks, kOverlapBuffers, kWriteBehindBuffers));
    shape.runBuffers = std::max<size_t>(1, std::min(kWriteBehindRunBuffers, shape.buffers / 2));
  }
  return shape;
}

// Reports a chunk; whether the copy goes on.
bool Reported(TFileProgressReport* report, uint64_t done) {
  if (!report) return true;
  report->Report(done);
  return !report->Cancelled();
}

uint64_t PumpInTurns(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report,
                     size_t bufferBytes) {
  const TVirtualBuf<uint8_t> buffer(bufferBytes);
  uint64_t done = 0;
  for (;;) {
    const uint64_t count = read(buffer.Data(), buffer.Size());
    if (count == 0) break;
    write(buffer.Data(), count);
    done += count;
    if (!Reported(report, done)) break;
  }
  return done;
}

// The helper thread of one copy: its body runs at once; whatever it raises is kept for the
// calling thread, and the other side learns of it through signalFailure. Going out of scope
// closes the handoff and joins the thread, so that no path out of a copy leaves the helper
// running over buffers that are gone.
class THelperThread {
 public:
  template <typename Body, typename Signal>
  THelperThread(TChunkHandoff& handoff, Body body, Signal signalFailure)
      : handoff_(handoff), thread_([this, body, signalFailure] {
          try {
            body();
          } catch (...) {
            failure_ = std::current_exception();
            signalFailure();
          }
        }) {}
  ~THelperThread() { Join(); }
  THelperThread(const THelperThread&) = delete;
  THelperThread& operator=(const THelperThread&) = delete;

  // Waits for the helper to end by itself.
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  // Stops the helper at its next wait and waits for it.
  void Join() {
    handoff_.Close();
    Wait();
  }
  // After Wait or Join.
  void RaiseFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  TChunkHandoff& handoff_;
  std::exception_ptr failure_;
  std::thread thread_;
};

uint64_t PumpReadingAhead(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report,
                          const TPumpShape& shape) {
  TChunkHandoff handoff(shape.buffers, shape.bufferBytes);
  THelperThread reader(
      handoff,
      [&] {
        for (uint8_t* buffer; (buffer = handoff.TakeEmpty()) != nullptr;) {
          const uint64_t count = read(buffer, handoff.ChunkBytes());
          handoff.PutFull({buffer, count});
          if (count == 0) return;
        }
      },
      // The end of the file as far as the writer goes, behind the chunks read before the failure.
      [&handoff] {
        handoff.PutFull({nullptr, 0});
      });
  uint64_t done = 0;
  for (TChunkHandoff::TChunk chunk; handoff.TakeFull(chunk) && chunk.Count > 0;) {
    write(chunk.Data, chunk.Count);
    done += chunk.Count;
    handoff.PutEmpty(chunk);
    if (!Reported(report, done)) {
      // What the helper read beyond the cancel, or failed to read, was never asked for.
      reader.Join();
      return done;
    }
  }
  reader.Join();
  reader.RaiseFailure();
  return done;
}

uint64_t PumpWritingBehind(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report,
                           const TPumpShape& shape) {
  TChunkHandoff handoff(shape.buffers, shape.bufferBytes);
  THelperThread writer(
      handoff,
      [&] {
        for (TChunkHandoff::TChunk chunk; handoff.TakeFull(chunk, shape.runBuffers) && chunk.Count > 0;) {
          write(chunk.Data, chunk.Count);
          handoff.PutEmpty(chunk);
        }
      },
      // No buffer comes back: the reader stops at its next wait for one.
      [&handoff] { handoff.Close(); });
  uint64_t done = 0;
  bool cancelled = false;
  for (uint8_t* buffer; (buffer = handoff.TakeEmpty()) != nullptr;) {
    const uint64_t count = read(buffer, handoff.ChunkBytes());
    handoff.PutFull({buffer, count});
    if (count == 0) break;
    done += count;
    if (!Reported(report, done)) {
      cancelled = true;
      break;
    }
  }
  if (cancelled) {
    writer.Join();
  } else {
    writer.Wait();  // every chunk handed over is written, or a write failed
  }
  writer.RaiseFailure();
  return done;
}

}  // namespace

void TFileProgressReport::Report(uint64_t done) {
  if (owner_.OnFileProgress) owner_.OnFileProgress(&owner_, text_, done, total_, cancel_);
}

uint64_t PumpChunks(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report,
                    TChunkOverlap overlap, uint64_t expectedBytes) {
  const TPumpShape shape = ShapeFor(overlap, expectedBytes);
  // A file that fits into one buffer has nothing to overlap.
  if (expectedBytes <= shape.bufferBytes) overlap = TChunkOverlap::None;
  switch (overlap) {
    case TChunkOverlap::ReadAhead:
      return PumpReadingAhead(read, write, report, shape);
    case TChunkOverlap::WriteBehind:
      return PumpWritingBehind(read, write, report, shape);
    case TChunkOverlap::None:
      break;
  }
  return PumpInTurns(read, write, report, shape.bufferBytes);
}

TChunkReader SafeStreamReader(EFS::TEFStream& stream) {
  return [&stream](uint8_t* buffer, uint64_t capacity) {
    return static_cast<uint64_t>(stream.Read(buffer, static_cast<int32_t>(capacity)));
  };
}
