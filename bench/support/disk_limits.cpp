#include "bench/support/disk_limits.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/container_file.h"
#include "bench/support/disk_probe.h"
#include "platform/host_file.h"
#include "platform/raii.h"

namespace Bench {

namespace {

constexpr size_t kStreamTransfer = 4 << 20;
// Some disks move long runs fastest in the largest transfers, others in smaller ones kept a few
// at a time: the stream limits are the best of these sizes at each of kStreamQueueDepths.
constexpr size_t kStreamTransfers[] = {1 << 20, kStreamTransfer};
constexpr size_t kRandomTransfer = 4096;
// Random transfers stop after this many or this long, whichever comes first.
constexpr int kRandomCount = 4000;
constexpr double kRandomSeconds = 1.5;
constexpr int kRounds = 2;

class TFileHandle {
 public:
  explicit TFileHandle(const std::string& path) {
    constexpr int kWriteThrough = O_RDWR | O_DSYNC | O_CLOEXEC;
    handle_ = ::open(path.c_str(), kWriteThrough | O_DIRECT);
    if (handle_ < 0) handle_ = ::open(path.c_str(), kWriteThrough);
  }
  ~TFileHandle() {
    if (handle_ >= 0) ::close(handle_);
  }
  int Get() const { return handle_; }

 private:
  int handle_ = -1;
};

bool Whole(ssize_t moved, size_t wanted) { return moved == static_cast<ssize_t>(wanted); }

// Moves the file's transfers of the size on as many threads as the queue depth, each taking the
// next in file order, so that the disk sees that depth. Whether every transfer was whole.
template <typename TMove>
bool EachTransferAtDepth(uint64_t transfers, size_t transfer, unsigned queueDepth, TMove move) {
  std::atomic<uint64_t> next{0};
  std::atomic<bool> whole{true};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < queueDepth; ++t) {
    threads.emplace_back([&] {
      EFS::TAlignedBuffer buffer;
      uint8_t* data = FilledTransferBuffer(buffer, transfer);
      for (uint64_t i = next++; i < transfers && whole; i = next++) {
        if (!Whole(move(data, transfer, static_cast<off_t>(i * transfer)), transfer)) whole = false;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return whole;
}

// The transfers are on the disk when the flush after them returns.
double StreamWrite(int handle, uint64_t bytes, size_t transfer, unsigned queueDepth) {
  const uint64_t transfers = bytes / transfer;
  bool whole = true;
  const double seconds = Timed([&] {
    whole = EachTransferAtDepth(transfers, transfer, queueDepth, [handle](uint8_t* buffer, size_t size, off_t offset) {
      return ::pwrite(handle, buffer, size, offset);
    });
    if (::fdatasync(handle) != 0) whole = false;
  });
  return whole ? MiBPerSecond(transfers * transfer, seconds) : 0;
}

bool ReadTransfers(int handle, uint64_t transfers, size_t transfer, unsigned queueDepth) {
  return EachTransferAtDepth(transfers, transfer, queueDepth, [handle](uint8_t* buffer, size_t size, off_t offset) {
    return ::pread(handle, buffer, size, offset);
  });
}

double StreamRead(int handle, const std::string& path, uint64_t bytes, size_t transfer, unsigned queueDepth) {
  DropCachedPages(path);
  const uint64_t transfers = bytes / transfer;
  bool whole = true;
  const double seconds = Timed([&] { whole = ReadTransfers(handle, transfers, transfer, queueDepth); });
  return whole ? MiBPerSecond(transfers * transfer, seconds) : 0;
}

// Writes the transfers to a new file at the queue depth, past the cache where the file system
// allows it, and syncs it. Whether every transfer was whole and the sync held.
bool WriteNewFile(const std::string& path, uint64_t transfers, unsigned queueDepth) {
  constexpr int kNew = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int handle = ::open(path.c_str(), kNew | O_DIRECT, 0600);
  if (handle < 0) handle = ::open(path.c_str(), kNew, 0600);
  if (handle < 0) return false;
  bool whole = EachTransferAtDepth(
      transfers, kStreamTransfer, queueDepth,
      [handle](uint8_t* buffer, size_t size, off_t offset) { return ::pwrite(handle, buffer, size, offset); });
  whole = whole && ::fsync(handle) == 0;
  ::close(handle);
  return whole;
}

// Transfers per second of 4 KiB at random block-aligned places, queueDepth under way at once.
double RandomRate(int handle, const std::string& path, uint64_t bytes, bool write) {
  if (!write) DropCachedPages(path);
  std::atomic<int> done{0};
  std::atomic<bool> whole{true};
  const uint64_t places = bytes / kRandomTransfer;
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kMetadataQueueDepth; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937_64 random(t + 1);
      EFS::TAlignedBuffer buffer;
      uint8_t* data = FilledTransferBuffer(buffer, kRandomTransfer);
      while (whole && done < kRandomCount && Seconds(start) < kRandomSeconds) {
        const off_t at = static_cast<off_t>(random() % places * kRandomTransfer);
        const ssize_t moved =
            write ? ::pwrite(handle, data, kRandomTransfer, at) : ::pread(handle, data, kRandomTransfer, at);
        if (!Whole(moved, kRandomTransfer)) whole = false;
        ++done;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (write && ::fdatasync(handle) != 0) whole = false;
  return whole ? done / Seconds(start) : 0;
}

}  // namespace

double MeasureReadWhileWriting(const std::string& readPath, const std::string& writePath, uint64_t bytes) {
  const uint64_t transfers = bytes / kStreamTransfer;
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (unsigned depth : kStreamQueueDepths) {
      const TFileHandle source(readPath);
      if (source.Get() < 0 || !DropCachedPages(readPath)) return best;
      bool read = false, written = false;
      const double seconds = Timed([&] {
        std::thread reader(
            [&] { read = ReadTransfers(source.Get(), transfers, kStreamTransfer, kCopyReadQueueDepth); });
        written = WriteNewFile(writePath, transfers, depth);
        reader.join();
      });
      ::unlink(writePath.c_str());
      if (read && written) best = std::max(best, MiBPerSecond(transfers * kStreamTransfer, seconds));
    }
  }
  return best;
}

bool DropCachedPages(const std::string& path) {
  const TSysHandleRAII handle(Platform::OpenFile(path, Platform::kOpenRead));
  return handle.Handle() >= 0 && Platform::DropCachedPages(handle.Handle()) == 0;
}

TDiskLimits MeasureDiskLimits(const std::string& path, uint64_t bytes) {
  TDiskLimits limits;
  if (MakeContainerFile(path, bytes, TContainerSpace::Written)) {
    const TFileHandle file(path);
    if (file.Get() >= 0) {
      // The best round counts: the machine is shared, and a limit is what it can do at best.
      for (int round = 0; round < kRounds; ++round) {
        for (size_t transfer : kStreamTransfers) {
          for (unsigned depth : kStreamQueueDepths) {
            limits.writeMiBs = std::max(limits.writeMiBs, StreamWrite(file.Get(), bytes, transfer, depth));
            limits.readMiBs = std::max(limits.readMiBs, StreamRead(file.Get(), path, bytes, transfer, depth));
          }
        }
        limits.randomReadIops = std::max(limits.randomReadIops, RandomRate(file.Get(), path, bytes, false));
        limits.randomWriteIops = std::max(limits.randomWriteIops, RandomRate(file.Get(), path, bytes, true));
      }
    }
  }
  ::unlink(path.c_str());
  return limits;
}

TDiskLimits BestOf(const TDiskLimits& one, const TDiskLimits& other) {
  return {std::max(one.writeMiBs, other.writeMiBs), std::max(one.readMiBs, other.readMiBs),
          std::max(one.randomReadIops, other.randomReadIops), std::max(one.randomWriteIops, other.randomWriteIops)};
}

}  // namespace Bench
