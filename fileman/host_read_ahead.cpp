#include "fileman/host_read_ahead.h"

#include <algorithm>

#include "fileman/chunk_pump.h"
#include "fileman/host_source_file.h"

void THostReadAhead::Before(size_t index) {
  const size_t end = std::min(steps_.size(), index + 1 + kFilesAhead);
  for (asked_ = std::max(asked_, index + 1); asked_ < end; ++asked_) {
    // Only a regular file is opened, and without waiting: a pipe or a device is never touched.
    const THostSourceFile file(QString::fromStdU16String(steps_[asked_].Source));
    if (file.Error() == 0 && file.Size() <= kPumpChunkBytes) file.StartReading();
  }
}
