#pragma once
// The superblock image of one file system: its fields, the image of a new file system, and the
// reading (with the upgrade of older superblocks) and writing of block 0 and its backup copy.
#include <array>
#include <cstdint>
#include <span>

#include "engine/superblock_format.h"

namespace EFS {

class ICryptoModule;

using TWrappedKey = std::array<uint8_t, SuperblockFormat::kWrappedKeySize>;

class TSuperblock {
 public:
  TSuperblock() { Clear(); }

  void Clear() { image_.fill(0); }
  // A new file system over total blocks: signatures, geometry, every block free, version 3,
  // not mounted. The random bytes are the caller's (FillRandom).
  void InitNew(uint16_t blockSize, uint64_t totalBlocks);
  void FillRandom(ICryptoModule& crypto);

  // Takes block 0 and the wrapped key stored behind the superblock. A superblock of version 1
  // or of 102 bytes is upgraded in the image (signature 4 set; the caller fills the random
  // bytes): the result says so. Raises EFIntegrityException when signature 1 or 2 is missing,
  // the block size is not the engine's, or the wrapped key is not 32 bytes long.
  bool Load(std::span<const uint8_t> block, TWrappedKey& key);
  // Takes the backup copy from block 1: it must be a whole superblock of version 3 or above.
  void LoadBackup(std::span<const uint8_t> block, TWrappedKey& key);
  // The image, the key's length and the key, then zeros to the end of the block.
  void Store(std::span<uint8_t> block, std::span<const uint8_t> wrappedKey) const;

  std::span<const uint8_t, SuperblockFormat::kImageSize> Image() const { return image_; }
  std::span<uint8_t, SuperblockFormat::kImageSize> Image() { return image_; }

  uint16_t BlockSize() const;
  void SetBlockSize(uint16_t size);
  uint64_t TotalBlocks() const;
  uint64_t FreeBlocks() const;
  uint64_t FreeBytes() const;
  // Sets the free blocks and the free bytes that follow from them.
  void SetFreeBlocks(uint64_t count);
  uint64_t BlockBitmapStart() const;
  void SetBlockBitmapStart(uint64_t block);
  uint64_t InodeBitmapStart() const;
  void SetInodeBitmapStart(uint64_t block);
  uint8_t BitmapBlocks() const;
  void SetBitmapBlocks(uint8_t count);
  uint64_t RootInode() const;
  void SetRootInode(uint64_t inode);
  uint64_t JournalStart() const;
  void SetJournalStart(uint64_t block);
  uint64_t JournalBlocks() const;
  void SetJournalBlocks(uint64_t count);
  bool Mounted() const;
  void SetMounted(bool mounted);
  uint16_t Version() const;
  void SetVersion(uint16_t version);
  // Whether block 1 holds the backup copy.
  bool HasBackup() const { return Version() >= SuperblockFormat::kFirstVersionWithBackup; }
  // A part of the layout: blocks the format reserved.
  struct TLayoutRange {
    uint64_t First = 0;
    uint64_t Count = 0;
  };
  enum TLayoutPart : size_t { lpSuperblocks, lpBlockBitmap, lpInodeBitmap, lpJournal, lpPartCount };
  // The superblock (and, where block 1 holds it, its backup copy), both bitmap streams and the
  // journal, in that order, as the image names them: damage may have them overlap or pass the end.
  std::array<TLayoutRange, lpPartCount> LayoutRanges() const;
  // Whether the blocks are clear of every part of the layout.
  bool IsClearOfLayout(uint64_t first, uint64_t count) const;

 private:
  bool HasSignature(size_t offset, uint32_t signature) const;
  void ReadKey(std::span<const uint8_t> block, size_t offset, TWrappedKey& key) const;

  std::array<uint8_t, SuperblockFormat::kImageSize> image_;
};

}  // namespace EFS
