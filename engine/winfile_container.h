#pragma once
// A container over one file on the host: held exclusively (a second opener, in this process or
// another, is refused), written through and unbuffered. Unbuffered transfers need buffers,
// offsets and lengths aligned to 4096 bytes; where the file system refuses unbuffered I/O
// (tmpfs) the file is opened buffered, still written through.
#include <cstdint>
#include <vector>

#include "engine/container.h"

namespace EFS {

class TWinfileContainer final : public IContainer {
 public:
  TWinfileContainer() = default;
  // Closes the file when its owner did not, so the lock on it never outlives the object.
  ~TWinfileContainer();
  TWinfileContainer(const TWinfileContainer&) = delete;
  TWinfileContainer& operator=(const TWinfileContainer&) = delete;

  void SetOption1(uint32_t word) override { option1_ = word; }
  void SetOption2(uint32_t word) override { option2_ = word; }
  void Mount(uint16_t mode, const WideString& path) override;
  void Close() override;
  int64_t GetSize() override;
  void ReadBlock(TBlock& block) override;
  void Read(void* buffer, uint32_t count) override;
  void WriteBlock(const TBlock& block) override;
  void Write(const void* buffer, uint32_t count) override;
  void Seek(int64_t offset) override;
  bool ConcurrentReads() const override { return true; }
  void ReadAt(void* buffer, uint32_t count, int64_t offset) override;
  void ReadBlockAsync(TBlock& block) override;
  void WriteBlockAsync(TBlock& block) override;
  void WaitForIO() override;

  const WideString& Path() const { return path_; }
  uint16_t Mode() const { return mode_; }
  uint32_t Option1() const { return option1_; }
  uint32_t Option2() const { return option2_; }
  bool IsUnbuffered() const { return unbuffered_; }

 private:
  struct TCompletion {
    TBlock* block;
    bool read;
  };

  WideString path_;
  int handle_ = -1;
  uint16_t mode_ = 0;
  uint32_t option1_ = 0;
  uint32_t option2_ = 0;
  bool unbuffered_ = false;
  int64_t position_ = 0;
  std::vector<TCompletion> completions_;
};

}  // namespace EFS
