#pragma once
// The copy loop of the files that cross the border of the safe: 4 MiB chunks through one
// buffer taken from the system, with the file progress reported after each chunk.
#include <QString>
#include <cstdint>
#include <functional>

class TFileMan;
namespace EFS {
class TEFStream;
}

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

// Copies until the reader reports the end, or until a report after a chunk comes back with the
// cancel flag set. A null report copies without reports. Returns the bytes copied.
uint64_t PumpChunks(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report);

// Reads a stream of the safe from its position on, as PumpChunks asks for it.
TChunkReader SafeStreamReader(EFS::TEFStream& stream);
