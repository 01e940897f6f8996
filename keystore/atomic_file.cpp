#include "keystore/atomic_file.h"

#include "keystore/stream_errors.h"
#include "platform/fat_attributes.h"
#include "platform/file_names.h"

namespace {

// The new contents on their way into the temporary file; nothing is read back.
class TReplacementStream : public TStream {
 public:
  explicit TReplacementStream(Platform::TAtomicReplace& replace) : replace_(replace) {}

  size_t Read(uint8_t*, size_t) override { return 0; }
  void Write(const uint8_t* buffer, size_t count) override {
    if (const int error = replace_.Write(buffer, count)) throw EWriteError(error);
  }
  uint64_t Remaining() const override { return 0; }

 private:
  Platform::TAtomicReplace& replace_;
};

}  // namespace

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

void ReplaceFile(const std::string& path, const std::function<void(TStream&)>& writeContents, uint32_t fatAttributes,
                 const TSaveFaultHook& fault) {
  Platform::TAtomicReplace replace(path, fault);
  // A temporary file left by a crash is taken over; never follow a link planted in its place.
  const std::string temporary = TemporaryPathFor(path);
  Platform::RemoveFile(temporary);
  if (const int error = replace.Create(temporary, 0600)) throw EFCreateError(path, error);

  TReplacementStream stream(replace);
  writeContents(stream);
  Platform::AddFatAttributes(replace.Handle(), fatAttributes);

  const Platform::TReplaceResult result = replace.Commit();
  if (result.Error == 0) return;
  if (result.Step == TSaveStep::Rename) throw EFCreateError(path, result.Error);
  throw EWriteError(result.Error);
}
