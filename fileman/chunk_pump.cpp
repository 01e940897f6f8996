#include "fileman/chunk_pump.h"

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

// Reports a chunk; whether the copy goes on.
bool Reported(TFileProgressReport* report, uint64_t done) {
  if (!report) return true;
  report->Report(done);
  return !report->Cancelled();
}

uint64_t PumpInTurns(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report) {
  const TVirtualBuf<uint8_t> buffer(kChunkBytes);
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

uint64_t PumpReadingAhead(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report) {
  TChunkHandoff handoff(kOverlapBuffers, kChunkBytes);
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
    handoff.PutEmpty(chunk.Data);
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

uint64_t PumpWritingBehind(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report) {
  TChunkHandoff handoff(kOverlapBuffers, kChunkBytes);
  THelperThread writer(
      handoff,
      [&] {
        for (TChunkHandoff::TChunk chunk; handoff.TakeFull(chunk) && chunk.Count > 0;) {
          write(chunk.Data, chunk.Count);
          handoff.PutEmpty(chunk.Data);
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
                    TChunkOverlap overlap) {
  switch (overlap) {
    case TChunkOverlap::ReadAhead:
      return PumpReadingAhead(read, write, report);
    case TChunkOverlap::WriteBehind:
      return PumpWritingBehind(read, write, report);
    case TChunkOverlap::None:
      break;
  }
  return PumpInTurns(read, write, report);
}

TChunkReader SafeStreamReader(EFS::TEFStream& stream) {
  return [&stream](uint8_t* buffer, uint64_t capacity) {
    return static_cast<uint64_t>(stream.Read(buffer, static_cast<int32_t>(capacity)));
  };
}
