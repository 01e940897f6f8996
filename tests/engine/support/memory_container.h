#pragma once
// A container over an image in memory, for tests that need to look at, copy or damage the
// bytes a file system left behind. Pages never written take no memory, so a container may be
// far larger than the bytes it holds. Only the scheduler thread transfers, but tests may look
// at the image from another thread at any time.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "engine/container.h"

namespace EFS::Testing {

class TMemoryContainer : public IContainer {
 public:
  explicit TMemoryContainer(uint64_t bytes);
  explicit TMemoryContainer(const std::vector<uint8_t>& image);
  // An image that outlives the containers over it and never changes. A page never written
  // reads from it and is copied at its first write, so a container over a large base costs
  // only the pages written to it (fuzzing starts one per input).
  struct TUnchangedBase {
    std::span<const uint8_t> Image;
  };
  explicit TMemoryContainer(TUnchangedBase base);
  virtual ~TMemoryContainer() = default;
  TMemoryContainer(const TMemoryContainer&) = delete;
  TMemoryContainer& operator=(const TMemoryContainer&) = delete;

  // Consulted before every write (FailWrite) or read (FailRead) with its byte offset and length:
  // true fails the transfer the way the host fails one (IContainer::WriteErr or ReadErr),
  // leaving the image or the buffer untouched. It may also hold the transferring thread for as
  // long as a test needs. A test may set or clear it (= nullptr) while the scheduler transfers.
  class TFault {
   public:
    using TFunction = std::function<bool(uint64_t offset, uint32_t bytes)>;
    TFault& operator=(TFunction fault) {
      std::lock_guard<std::mutex> guard(mutex_);
      fault_ = std::move(fault);
      return *this;
    }
    bool Fails(uint64_t offset, uint32_t bytes) {
      TFunction fault;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        fault = fault_;
      }
      return fault && fault(offset, bytes);
    }

   private:
    std::mutex mutex_;
    TFunction fault_;
  };
  TFault FailWrite;
  TFault FailRead;

  // The whole image; use it for small containers.
  std::vector<uint8_t> Image() const;
  // One block of the image as stored (encrypted blocks stay encrypted).
  std::vector<uint8_t> RawBlock(uint64_t number, uint32_t blockSize = 4096) const;
  void OverwriteRaw(uint64_t offset, const std::vector<uint8_t>& bytes);

  void SetOption1(uint32_t) override {}
  void SetOption2(uint32_t) override {}
  void Mount(uint16_t, const WideString&) override {}
  void Close() override {}
  int64_t GetSize() override;
  void ReadBlock(TBlock& block) override;
  void Read(void* buffer, uint32_t count) override;
  void WriteBlock(const TBlock& block) override;
  void Write(const void* buffer, uint32_t count) override;
  void Seek(int64_t offset) override;
  void ReadBlockAsync(TBlock& block) override;
  void WriteBlockAsync(TBlock& block) override;
  void WaitForIO() override;

 protected:
  // Called under the image's lock once a write has reached the image.
  virtual void Written(uint64_t offset, const uint8_t* bytes, uint32_t count);

 private:
  static constexpr uint64_t kPageSize = 4096;

  void Transfer(uint64_t offset, void* buffer, uint32_t count, bool write);
  void CopyOut(uint64_t offset, uint8_t* to, uint64_t count) const;
  void CopyIn(uint64_t offset, const uint8_t* from, uint64_t count);
  // The base's bytes of an unwritten page from inPage on, zeros beyond the base.
  void CopyBase(uint64_t page, uint64_t inPage, uint8_t* to, uint64_t count) const;

  mutable std::mutex mutex_;
  uint64_t size_;
  std::vector<std::vector<uint8_t>> pages_;  // an empty page reads as the base, else as zeros
  std::span<const uint8_t> base_;
  uint64_t position_ = 0;
  std::vector<TBlock*> completions_;
};

}  // namespace EFS::Testing
