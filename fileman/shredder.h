#pragma once
// TShredder overwrites a file on the PC's own disk in place with random data, so that a clear
// copy handed to an outside program leaves nothing readable behind; its callers delete the file
// afterwards. The writes bypass the system's cache where the file system allows it.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/wide_exception.h"

class TShredder {
 public:
  class Err : public EWideException {
   public:
    using EWideException::EWideException;
  };

  using TBeginEvent = std::function<void(TShredder* sender, const QString& caption)>;
  using TProgressEvent = std::function<void(TShredder* sender, const QString& text, int64_t done, int64_t total)>;
  using TEndEvent = std::function<void(TShredder* sender)>;

  static constexpr int64_t kBlockSize = 4096;

  virtual ~TShredder() = default;

  // Overwrites the file behind an open, writable handle, passes times, block by block over
  // BlockCount blocks: every pass writes one fresh random block to each of them and flushes.
  // A write or flush that fails ends the work with Err.
  virtual void Overwrite(int handle, int passes);
  // Overwrites the named regular file once, between OnBegin and OnEnd. Err when the file cannot
  // be opened (missing, a link, not a regular file, held open by another program in any mode)
  // or overwritten.
  virtual void Shred(const QString& path);

  TBeginEvent OnBegin;
  // After each block, with done counting from 0 to total - 1.
  TProgressEvent OnProgress;
  TEndEvent OnEnd;
  // Blocks of the file being shredded: its size divided by 4096, rounded up.
  int64_t BlockCount = 0;
};

// Scope guard of one shredding: OnBegin with the caption when made, OnEnd when it ends in any way.
class TShredProgressRAII {
 public:
  TShredProgressRAII(TShredder* shredder, const QString& caption);
  ~TShredProgressRAII();
  TShredProgressRAII(const TShredProgressRAII&) = delete;
  TShredProgressRAII& operator=(const TShredProgressRAII&) = delete;

 private:
  TShredder* shredder_;
  QString caption_;
  TShredder::TBeginEvent onBegin_;
  TShredder::TEndEvent onEnd_;
};
