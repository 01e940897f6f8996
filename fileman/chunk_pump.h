#pragma once
// The copy loop of the files that cross the border of the safe: 4 MiB chunks through buffers
// taken from the system, with the file progress reported after each chunk. The disk side of a
// copy may run on a helper thread of its own, so that the next chunk is read while the current
// one is written; the safe's side, the progress reports and the cancel stay on the calling thread,
// and the engine is never called from two threads for one copy.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

class TFileMan;
namespace EFS {
class TEFStream;
}

// The bytes of a chunk: what a reader is asked for at most.
inline constexpr size_t kPumpChunkBytes = 0x400000;

// Fills the buffer and returns the bytes it put there; 0 at the end of the file.
using TChunkReader = std::function<uint64_t(uint8_t* buffer, uint64_t capacity)>;
// Takes every byte of a chunk, or raises.
using TChunkWriter = std::function<void(const uint8_t* data, uint64_t count)>;

// One file's progress reports through the owner's OnFileProgress, with the file's own cancel flag.
class TFileProgressReport {
 public:
  TFileProgressReport(TFileMan& owner, const QString& text, uint64_t total)
      : owner_(owner), text_(text), total_(total) {}
  void Report(uint64_t done);
  bool Cancelled() const { return cancel_; }

 private:
  TFileMan& owner_;
  QString text_;
  uint64_t total_;
  bool cancel_ = false;
};

// Which side of a copy runs on the helper thread.
enum class TChunkOverlap {
  None,         // reads and writes take turns on the calling thread, through one buffer
  ReadAhead,    // the helper reads the next chunk while the calling thread writes this one
  WriteBehind,  // the helper writes this chunk while the calling thread reads the next one
};

// The size of a file that is not known before its end.
inline constexpr uint64_t kPumpSizeUnknown = UINT64_MAX;

// Copies until the reader reports the end, or until a report after a chunk comes back with the
// cancel flag set. A null report copies without reports. Returns the bytes read. The expected
// size only shapes the buffers: a file of at most a chunk gets one buffer of about its size and
// no helper thread, and whatever comes beyond it is still copied, a buffer at a time. Writing a
// file of a known size behind, the reads may run up to 8 chunks ahead of the writes, and the
// helper writes up to 4 chunks that wait for it side by side in one call.
// With a helper thread, whatever it raises comes out here, on the calling thread, once the
// helper has stopped; a write that fails behind the reads may come one report late. No chunk is
// read past a failed read, and the helper is stopped and joined before PumpChunks returns or
// raises. After a cancel, chunks not yet written are left unwritten.
uint64_t PumpChunks(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report,
                    TChunkOverlap overlap = TChunkOverlap::None, uint64_t expectedBytes = kPumpSizeUnknown);

// Reads a stream of the safe from its position on, as PumpChunks asks for it.
TChunkReader SafeStreamReader(EFS::TEFStream& stream);
