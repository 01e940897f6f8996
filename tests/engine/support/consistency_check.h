#pragma once
// An offline check of a file system as a container holds it, for tests that want to know that
// whatever happened left it whole: every block reachable from the root folder is used by one
// structure only, the block bitmap marks exactly those blocks (and the superblocks, bitmaps
// and journal), the inode bitmap exactly the reachable inodes, the superblock's free counts
// agree, and every folder's "." and ".." and record count are right. Run it on a container
// that was unmounted cleanly (everything at home), or after a remount replayed its journal and
// unmounted again.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace EFS::Testing {

class TMemoryContainer;

struct TConsistencyReport {
  std::vector<std::string> Problems;
  uint64_t TotalBlocks = 0;
  uint64_t UsedBlocks = 0;  // reachable and reserved
  uint64_t Inodes = 0;
  uint64_t Folders = 0;
  uint64_t MostExtents = 0;  // of any one inode
  // The inode of every path reached, for tests that damage one.
  std::map<std::string, uint64_t> InodeOf;

  bool Consistent() const { return Problems.empty(); }
  // The problems, one a line, for a failure message.
  std::string Describe() const;
};

// Reads one stored block of 4096 bytes, encrypted as stored.
using TRawBlockReader = std::function<std::vector<uint8_t>(uint64_t number)>;

TConsistencyReport CheckConsistency(const TRawBlockReader& read, std::string_view passphrase);
TConsistencyReport CheckConsistency(const TMemoryContainer& container, std::string_view passphrase);
TConsistencyReport CheckConsistency(const std::vector<uint8_t>& image, std::string_view passphrase);

}  // namespace EFS::Testing
