#pragma once
// A container in front of another that fails from a chosen write on, as a dying or pulled
// device does: from the Nth write (counted from 0) every write either fails with EIO, as the
// host reports it (IContainer::WriteErr), or is dropped while reporting success. Reads go
// through. It counts the writes that reached the device, so a test can tell whether a moment
// of the run lay before the failure.
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/container.h"

namespace EFS::Testing {

class TFailingContainer final : public IContainer {
 public:
  enum class TMode { FailWithEIO, DropSilently };
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  TFailingContainer(IContainer& device, uint64_t firstFailingWrite = kNever, TMode mode = TMode::FailWithEIO)
      : device_(device), firstFailing_(firstFailingWrite), mode_(mode) {}

  // From now on every write fails or is dropped.
  void FailFromNextWrite() { firstFailing_ = writes_.load(); }
  // Writes handed to the container so far, the failed or dropped ones included.
  uint64_t Writes() const { return writes_; }
  bool Failed() const { return writes_ > firstFailing_; }

  void SetOption1(uint32_t word) override { device_.SetOption1(word); }
  void SetOption2(uint32_t word) override { device_.SetOption2(word); }
  void Mount(uint16_t mode, const WideString& path) override { device_.Mount(mode, path); }
  void Close() override { device_.Close(); }
  int64_t GetSize() override { return device_.GetSize(); }
  void ReadBlock(TBlock& block) override;
  void Read(void* buffer, uint32_t count) override;
  void WriteBlock(const TBlock& block) override;
  void Write(const void* buffer, uint32_t count) override;
  void Seek(int64_t offset) override;
  void ReadBlockAsync(TBlock& block) override { device_.ReadBlockAsync(block); }
  void WriteBlockAsync(TBlock& block) override;
  void WaitForIO() override;

 private:
  // Whether this write reaches the device; raises for a failing one.
  bool Admit(uint32_t count);

  IContainer& device_;
  std::atomic<uint64_t> firstFailing_;
  const TMode mode_;
  std::atomic<uint64_t> writes_ = 0;
  // The device's position, so that a dropped write moves it as a real one would.
  int64_t position_ = 0;
  // Asynchronous writes failed or dropped here, completed by the next WaitForIO.
  std::vector<TBlock*> completions_;
};

}  // namespace EFS::Testing
