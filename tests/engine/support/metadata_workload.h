#pragma once
// A workload of metadata and file data over a block manager, and the check that a mounted
// volume holds one of its committed states in full. Crash and concurrency tests run it.
//
// Each step v is one transaction: it writes a new file (a data stream) of version v, frees the
// file of version v - 2, and rewrites the metadata (a journaled stream of kStateBlocks blocks,
// each starting with v; block 0 also lists the files).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/block_manager.h"

namespace EFS::Testing {

class TMetadataWorkload {
 public:
  static constexpr uint16_t kStateBlocks = 4;

  // A container of that many blocks, formatted, with its metadata at version 0 and no files.
  static std::vector<uint8_t> PreparedImage(uint64_t blocks, uint64_t& stateBlock);

  explicit TMetadataWorkload(uint64_t stateBlock) : stateBlock_(stateBlock) {}

  // Runs the transaction of the next version.
  void Step(TBlockManager& manager);
  uint32_t Version() const { return version_; }

  // Checks (with test assertions) that the mounted volume holds one committed state in full:
  // one version throughout the metadata, the data of every file it lists, and exactly their
  // blocks, the layout's and the metadata's in use, with the free count to match. Returns the
  // version found.
  static uint32_t Check(TBlockManager& manager, uint64_t stateBlock, const std::string& where);

 private:
  struct TFile {
    uint64_t First;
    uint16_t Blocks;
    uint32_t Version;
  };

  static std::vector<uint8_t> DataOf(uint32_t version, uint16_t blocks);
  static void WriteState(TBlockManager& manager, uint64_t stateBlock, uint32_t version,
                         const std::vector<TFile>& files);

  uint64_t stateBlock_;
  uint32_t version_ = 0;
  std::vector<TFile> files_;
};

}  // namespace EFS::Testing
