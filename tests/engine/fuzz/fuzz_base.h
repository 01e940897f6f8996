#pragma once
// The valid container every fuzz input damages: formatted, with folders, small and large
// files, a folder of many entries and a file of so many extents that it needs extent blocks,
// cleanly unmounted. It is built once per process; its layout is the same every time, so an
// input kept from one run means the same damage in the next. Inputs are plain data: the base
// encrypts what an input puts into a block under the container's own key.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace EFS::Testing {

class TMemoryContainer;

inline constexpr std::string_view kFuzzPassphrase = "fuzzed container";
inline constexpr uint64_t kFuzzBlockSize = 4096;

struct TFuzzFolder {
  uint64_t Inode = 0;
  std::vector<uint64_t> DataBlocks;  // of its directory file, in file order
};

struct TFuzzBase {
  std::vector<uint8_t> Image;
  uint64_t BlockBitmapStart = 0;
  uint64_t InodeBitmapStart = 0;
  uint64_t BitmapBlocks = 0;
  uint64_t JournalStart = 0;
  // Inodes an input may replace: the root, folders and files of every kind.
  std::vector<uint64_t> Inodes;
  // The root and the folder of many entries.
  std::vector<TFuzzFolder> Folders;
  // The file of many extents: its inode, its index block and its extent blocks.
  std::vector<uint64_t> FragmentedBlocks;
};

const TFuzzBase& FuzzBase();

// Where a target puts its input: the bytes at the start of a block, in order.
struct TSection {
  uint64_t Block;
  size_t Bytes;
};
// Both bitmaps' images, the block bitmap's first.
std::vector<TSection> BitmapSections();
// The start of the journal: its header and the records and entries of a few groups.
std::vector<TSection> JournalSections();
// The record of one of the base's inodes.
std::vector<TSection> InodeSections(size_t inode);
// The file of many extents: its record, its index block and its extent blocks.
std::vector<TSection> ExtentSections();
// The directory file of one of the base's folders.
std::vector<TSection> DirectorySections(size_t folder);

// A block of the base as plain data.
std::vector<uint8_t> BasePlainBlock(uint64_t number);
// Puts plain data into a block of the container, encrypted as the base stores it; the block
// keeps the base's plain data behind the bytes given.
void StorePlain(TMemoryContainer& container, uint64_t number, std::span<const uint8_t> bytes);

}  // namespace EFS::Testing
