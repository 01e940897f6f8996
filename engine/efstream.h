#pragma once
// A byte stream over one file inside the safe, read and written without a clear copy. Every
// call goes straight to the file's handle: the stream keeps no buffer and no position of its
// own. The upper layers adapt it to their own stream classes.
#include <cstdint>

#include "engine/efs_handle_raii.h"
#include "platform/wide_string.h"

namespace EFS {

class TEFStream {
 public:
  // Open modes: fmCreate makes a new regular file; any other mode opens an existing one.
  static constexpr uint16_t fmCreate = 0xFFFF;
  static constexpr uint16_t fmOpenRead = 0;
  static constexpr uint16_t fmOpenWrite = 1;
  static constexpr uint16_t fmOpenReadWrite = 2;

  enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
  // Origins of the 32-bit Seek.
  static constexpr uint16_t soFromBeginning = 0;
  static constexpr uint16_t soFromCurrent = 1;
  static constexpr uint16_t soFromEnd = 2;

  // The file system must stay mounted for the life of the stream. The engine's errors pass out.
  TEFStream(const WideString& path, uint16_t mode, TEFilesystem* filesystem);
  // Closes the handle; an error of that close passes out unless another error is already leaving.
  ~TEFStream() noexcept(false) = default;
  TEFStream(const TEFStream&) = delete;
  TEFStream& operator=(const TEFStream&) = delete;

  // Bytes read; 0 at the end of the file. A negative count is refused by the engine.
  int32_t Read(void* buffer, int32_t count);
  // Bytes written: the whole count.
  int32_t Write(const void* buffer, int32_t count);
  // A target before the start or past the end leaves the position where it was.
  int64_t Seek(int64_t offset, TSeekOrigin origin);
  // The low 32 bits of the position.
  int32_t Seek(int32_t offset, uint16_t origin);
  // Growing allocates nothing: files grow by writing. The engine refuses a negative size.
  void SetSize(int64_t size);
  void SetSize(int32_t size);

  int64_t Size();
  int64_t Position();

  uint64_t Handle() const { return handle_.Handle(); }

 private:
  static uint64_t OpenHandle(const WideString& path, uint16_t mode, TEFilesystem* filesystem);

  TEFilesystem* filesystem_;
  TEFSFileHandleRAII handle_;
};

}  // namespace EFS
