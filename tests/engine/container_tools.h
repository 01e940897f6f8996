#pragma once
// Test tools for the block layer: a container file of real blocks on disk, and a container
// that passes every call to a real one while recording its transfers and failing on demand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/container.h"
#include "engine/winfile_container.h"
#include "platform/system_error_text.h"

namespace EFS::Testing {

// A zero-filled file of whole blocks, written out (not sparse) as the program creates a
// container, and removed with the object.
class TTempContainerFile {
 public:
  explicit TTempContainerFile(uint64_t blocks, uint16_t blockSize = 4096, const std::string& folder = "") {
    static std::atomic<int> serial{0};
    const std::string base = folder.empty() ? ::testing::TempDir() : folder + "/";
    // A file left by an earlier process that had the same number (killed before it cleaned up)
    // only moves this one to the next free name.
    int handle = -1;
    do {
      path_ = base + "kelvane-blocks-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".efs";
      handle = ::open(path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    } while (handle < 0 && errno == EEXIST);
    const std::vector<uint8_t> zeros(size_t{1} << 20);
    for (uint64_t left = blocks * blockSize; handle >= 0 && left > 0;) {
      const ssize_t done = ::write(handle, zeros.data(), std::min<uint64_t>(left, zeros.size()));
      if (done <= 0) break;
      left -= static_cast<uint64_t>(done);
    }
    if (handle < 0 || ::fsync(handle) != 0) {
      ADD_FAILURE() << "cannot create " << path_ << ": " << Platform::SystemErrorMessage(errno);
    }
    if (handle >= 0) ::close(handle);
  }
  ~TTempContainerFile() { ::unlink(path_.c_str()); }
  TTempContainerFile(const TTempContainerFile&) = delete;
  TTempContainerFile& operator=(const TTempContainerFile&) = delete;

  const std::string& Path() const { return path_; }
  WideString WidePath() const { return Platform::FromUtf8(path_); }

  // The raw bytes of one block as the file holds them.
  std::vector<uint8_t> RawBlock(uint64_t number, uint16_t blockSize = 4096) const {
    std::vector<uint8_t> bytes(blockSize);
    const int handle = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t done = ::pread(handle, bytes.data(), bytes.size(), static_cast<off_t>(number * blockSize));
    if (handle >= 0) ::close(handle);
    EXPECT_EQ(done, static_cast<ssize_t>(blockSize)) << "raw read of block " << number;
    return bytes;
  }

 private:
  std::string path_;
};

// One transfer as the scheduler asked it of the container.
struct TTransfer {
  char kind;  // 'R' or 'W'
  uint64_t firstBlock;
  uint32_t blocks;
  bool operator==(const TTransfer&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TTransfer& transfer) {
  return out << transfer.kind << transfer.firstBlock << "+" << transfer.blocks;
}

// The transfer thread moves runs that follow each other in one transfer when it finds them
// queued together; whether it does depends on timing. Whether the transfers are the runs, or
// some of them joined, in the same order: the runs such a record is made of, or nothing when
// it cannot be made of them.
inline std::vector<TTransfer> SplitIntoRuns(const std::vector<TTransfer>& transfers,
                                            const std::vector<TTransfer>& runs) {
  std::vector<TTransfer> split;
  size_t next = 0;
  for (const TTransfer& transfer : transfers) {
    uint64_t covered = 0;
    while (covered < transfer.blocks && next < runs.size() && runs[next].kind == transfer.kind &&
           runs[next].firstBlock == transfer.firstBlock + covered) {
      covered += runs[next].blocks;
      split.push_back(runs[next++]);
    }
    if (covered != transfer.blocks) return {};
  }
  return split;
}

// Passes every call to a real container; records each Read and Write, and fails the next
// reads, writes or seeks when told to, the way the host fails them.
class TFaultyContainer final : public IContainer {
 public:
  explicit TFaultyContainer(IContainer& inner, uint16_t blockSize = 4096) : inner_(inner), blockSize_(blockSize) {}

  std::atomic<int> failReads{0};
  std::atomic<int> failWrites{0};
  std::atomic<int> failSeeks{0};
  // Transfers that raise an engine error other than a container failure.
  std::atomic<int> breakTransfers{0};
  // Every write over this block fails, for as long as it is set (-1: none).
  std::atomic<int64_t> failWritesOver{-1};

  // Only the scheduler thread transfers; read the record once it has stopped.
  const std::vector<TTransfer>& Transfers() const { return transfers_; }

  void SetOption1(uint32_t word) override { inner_.SetOption1(word); }
  void SetOption2(uint32_t word) override { inner_.SetOption2(word); }
  void Mount(uint16_t mode, const WideString& path) override { inner_.Mount(mode, path); }
  void Close() override { inner_.Close(); }
  int64_t GetSize() override { return inner_.GetSize(); }
  void ReadBlock(TBlock& block) override { inner_.ReadBlock(block); }
  void Read(void* buffer, uint32_t count) override {
    if (Consume(failReads)) throw ReadErr(WindowsErrorText(EIO));
    if (Consume(breakTransfers)) throw EFException(u"Container broken!");
    transfers_.push_back({'R', position_ / blockSize_, count / blockSize_});
    inner_.Read(buffer, count);
    position_ += count;
  }
  void WriteBlock(const TBlock& block) override { inner_.WriteBlock(block); }
  void Write(const void* buffer, uint32_t count) override {
    if (Consume(failWrites) || Covers(failWritesOver, count)) throw WriteErr(WindowsErrorText(ENOSPC));
    if (Consume(breakTransfers)) throw EFException(u"Container broken!");
    transfers_.push_back({'W', position_ / blockSize_, count / blockSize_});
    inner_.Write(buffer, count);
    position_ += count;
  }
  void Seek(int64_t offset) override {
    if (Consume(failSeeks)) throw SeekErr(WindowsErrorText(EINVAL));
    inner_.Seek(offset);
    position_ = static_cast<uint64_t>(offset);
  }
  void ReadBlockAsync(TBlock& block) override { inner_.ReadBlockAsync(block); }
  void WriteBlockAsync(TBlock& block) override { inner_.WriteBlockAsync(block); }
  void WaitForIO() override { inner_.WaitForIO(); }

 private:
  bool Covers(const std::atomic<int64_t>& block, uint32_t count) const {
    const int64_t number = block.load();
    return number >= 0 && position_ / blockSize_ <= static_cast<uint64_t>(number) &&
           static_cast<uint64_t>(number) < (position_ + count) / blockSize_;
  }
  static bool Consume(std::atomic<int>& failures) {
    int left = failures.load();
    while (left > 0 && !failures.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
  }

  IContainer& inner_;
  uint16_t blockSize_;
  uint64_t position_ = 0;
  std::vector<TTransfer> transfers_;
};

}  // namespace EFS::Testing
