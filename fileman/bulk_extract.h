#pragma once
// What one bulk extract keeps across its steps: the host folders to sync once when it ends, and
// the first chunk of the next file, read from the safe while the disk makes the current file
// durable, so that the safe and the disk are busy at the same time across files as well as
// within them. The read-ahead has no effect but speed: a file it could not read, or one that
// is a folder or Secured, is read by its own step as always, which reports whatever fails.
#include <cstdint>
#include <vector>

#include "engine/efilesystem.h"
#include "fileman/file_operation.h"
#include "fileman/host_folder_syncs.h"
#include "fileman/virtual_buf.h"

class TBulkExtract {
 public:
  TBulkExtract(EFS::TEFilesystem& safe, const std::vector<TFileOperation>& steps, size_t chunkBytes);

  THostFolderSyncs& FolderSyncs() { return folderSyncs_; }

  // The step the driver runs now; the one after it is the one to read ahead.
  void StepStarts(const TFileOperation& step);
  // Reads the first chunk of the file of the step after the current one, once; never raises.
  void ReadAheadNext() noexcept;
  // Hands out the first chunk of the source when it was read ahead, once: the bytes go to the
  // buffer (of the chunk size) and their count is returned; none otherwise.
  bool TakeFirstChunk(const WideString& source, uint8_t* buffer, uint64_t& count);

 private:
  EFS::TEFilesystem& safe_;
  const std::vector<TFileOperation>& steps_;
  size_t current_ = 0;
  THostFolderSyncs folderSyncs_;
  TVirtualBuf<uint8_t> chunk_;
  bool held_ = false;
  WideString heldSource_;
  uint64_t heldCount_ = 0;
};
