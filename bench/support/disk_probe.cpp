/*
 * Times raw transfers on one file handle, each waiting for the one before, so a single transfer is
 * under way at a time. Reads and writes share one loop and one buffer, and any short or failed
 * transfer voids the whole measurement. The rates come from writing a fresh file, reading it back
 * through the same handle where asked, and then removing it.
 */
#include "bench/support/disk_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "bench/support/bench_clock.h"

namespace Bench {

namespace {

int OpenRaw(const std::string& path, TRawOpen open) {
  constexpr int kWriteThrough = O_RDWR | O_DSYNC | O_CLOEXEC;
  // No second attempt without O_DIRECT here: the caller sees a closed file instead of figures
  // taken through the page cache.
  if (open == TRawOpen::Existing) return ::open(path.c_str(), kWriteThrough | O_DIRECT);
  const int handle = ::open(path.c_str(), kWriteThrough | O_CREAT | O_TRUNC | O_DIRECT, 0600);
  return handle >= 0 ? handle : ::open(path.c_str(), kWriteThrough | O_CREAT | O_TRUNC, 0600);
}

}  // namespace

// Writing every byte also brings the pages into memory before a clock starts, so page faults do
// not count as disk time.
uint8_t* FilledTransferBuffer(EFS::TAlignedBuffer& buffer, size_t bytes) {
  return static_cast<uint8_t*>(std::memset(buffer.Reserve(bytes), 0x5A, bytes));
}

TRawFile::TRawFile(const std::string& path, TRawOpen open, size_t transfer) : transfer_(transfer) {
  FilledTransferBuffer(buffer_, transfer_);
  handle_ = OpenRaw(path, open);  // last, so that errno still tells why it failed
}

TRawFile::~TRawFile() {
  if (handle_ >= 0) ::close(handle_);
}

std::optional<double> TRawFile::Write(uint64_t offset, uint64_t bytes) { return Move(true, offset, bytes); }

std::optional<double> TRawFile::Read(uint64_t offset, uint64_t bytes) { return Move(false, offset, bytes); }

std::optional<double> TRawFile::Move(bool write, uint64_t offset, uint64_t bytes) {
  if (!IsOpen()) return std::nullopt;
  bool whole = true;
  const double seconds = Timed([&] {
    // bytes must be a multiple of transfer_, since each step moves a full transfer: 8 MiB in 4 MiB
    // transfers takes two steps. With O_DIRECT, offset must be aligned too.
    for (uint64_t done = 0; whole && done < bytes; done += transfer_) {
      const off_t at = static_cast<off_t>(offset + done);
      const ssize_t moved =
          write ? ::pwrite(handle_, buffer_.Data(), transfer_, at) : ::pread(handle_, buffer_.Data(), transfer_, at);
      whole = moved == static_cast<ssize_t>(transfer_);
    }
  });
  if (!whole) return std::nullopt;
  return seconds;
}

TRawRates RawDiskRates(const std::string& path, uint64_t bytes, size_t transfer, TRawPasses passes, TRawTarget target) {
  TRawRates rates;
  {
    TRawFile file(path, TRawOpen::Fresh, transfer);
    // For WrittenBlocks this untimed write allocates the blocks; if it fails, nothing is timed and
    // both rates stay 0.
    const bool ready = target == TRawTarget::NewBlocks || file.Write(0, bytes);
    if (const auto seconds = ready ? file.Write(0, bytes) : std::nullopt) rates.write = MiBPerSecond(bytes, *seconds);
    if (ready && passes == TRawPasses::WriteAndRead) {
      if (const auto seconds = file.Read(0, bytes)) rates.read = MiBPerSecond(bytes, *seconds);
    }
  }
  ::unlink(path.c_str());
  return rates;
}

}  // namespace Bench
