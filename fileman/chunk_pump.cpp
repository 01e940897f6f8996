#include "fileman/chunk_pump.h"

#include "engine/efstream.h"
#include "fileman/fileman.h"
#include "fileman/virtual_buf.h"

namespace {

constexpr size_t kChunkBytes = 0x400000;

}  // namespace

void TFileProgressReport::Report(uint64_t done) {
  if (owner_.OnFileProgress) owner_.OnFileProgress(&owner_, text_, done, total_, cancel_);
}

uint64_t PumpChunks(const TChunkReader& read, const TChunkWriter& write, TFileProgressReport* report) {
  const TVirtualBuf<uint8_t> buffer(kChunkBytes);
  uint64_t done = 0;
  for (;;) {
    const uint64_t count = read(buffer.Data(), buffer.Size());
    if (count == 0) break;
    write(buffer.Data(), count);
    done += count;
    if (!report) continue;
    report->Report(done);
    if (report->Cancelled()) break;
  }
  return done;
}

TChunkReader SafeStreamReader(EFS::TEFStream& stream) {
  return [&stream](uint8_t* buffer, uint64_t capacity) {
    return static_cast<uint64_t>(stream.Read(buffer, static_cast<int32_t>(capacity)));
  };
}
