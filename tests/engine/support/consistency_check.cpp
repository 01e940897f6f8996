/*
 * Walks a whole file system from raw blocks and compares what it reaches with what the bitmaps and
 * the superblock record. TChecker does the work in one pass: Run loads the superblock and key,
 * claims the fixed structures, descends from the root folder through Visit, and compares the
 * bitmaps at the end. Claim notes an owner for each block in owner_, which exposes blocks used
 * twice, and CompareBitmaps later reads the same table. Findings gather in the report and the walk
 * goes on where it can, so one run may show several problems. The CheckConsistency overloads
 * differ only in where the raw blocks come from.
 */
#include "consistency_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/bcrypto_module.h"
#include "engine/block.h"
#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/inode_format.h"
#include "engine/superblock.h"
#include "engine/superblock_format.h"
#include "memory_container.h"
#include "platform/wide_string.h"

namespace EFS::Testing {

namespace {

constexpr uint64_t kBlockSize = SuperblockFormat::kBlockSize;

struct TExtent {
  uint64_t First;
  uint64_t Count;
};

// Good for a single Run, which moves the report out and leaves the claims and visited inodes
// behind.
class TChecker {
 public:
  TChecker(const TRawBlockReader& read, std::string_view passphrase) : read_(read) {
    crypto_.SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase.data()),
                          static_cast<uint16_t>(passphrase.size()));
  }

  // The order matters: the superblock gives the key and the sizes, owner_ must have its size
  // before the first Claim, and the bitmaps can be compared only once the walk has claimed
  // everything reachable. The fixed structures are claimed first, so a file that runs into one is
  // reported against it.
  TConsistencyReport Run() {
    if (!LoadSuperblock()) return std::move(report_);
    const uint64_t total = superblock_.TotalBlocks();
    report_.TotalBlocks = total;
    owner_.assign(total, {});
    blockBitmap_ = LoadBitmap(superblock_.BlockBitmapStart());
    inodeBitmap_ = LoadBitmap(superblock_.InodeBitmapStart());

    Claim(SuperblockFormat::kSuperblockBlock, 1, "superblock");
    // Block 1 is claimed even without a backup in it, so the bitmap must mark it as used in either
    // case.
    Claim(SuperblockFormat::kBackupSuperblockBlock, 1, superblock_.HasBackup() ? "backup superblock" : "block 1");
    Claim(superblock_.BlockBitmapStart(), superblock_.BitmapBlocks(), "block bitmap");
    Claim(superblock_.InodeBitmapStart(), superblock_.BitmapBlocks(), "inode bitmap");
    Claim(superblock_.JournalStart(), superblock_.JournalBlocks(), "journal");

    const uint64_t root = superblock_.RootInode();
    // The root is passed as its own parent, which makes its ".." record have to name the root
    // itself.
    Visit(root, root, "/");
    CompareBitmaps();
    return std::move(report_);
  }

 private:
  // Keeps the first 50 problems, so a badly damaged container does not flood the failure message.
  // Consistent() is unaffected, since the list is no longer empty after the first.
  void Problem(const std::string& text) {
    if (report_.Problems.size() < 50) report_.Problems.push_back(text);
  }

  // Returns the block decrypted, or as stored for the superblock copies, which are not encrypted.
  // The key must be set before, so LoadSuperblock reads through read_ directly.
  std::vector<uint8_t> Plain(uint64_t number) {
    std::vector<uint8_t> raw = read_(number);
    if (raw.size() != kBlockSize) {
      Problem("block " + std::to_string(number) + " cannot be read");
      // Zeros of full size stand in for an unreadable block, so callers can decode fixed-size
      // parts without checking the length, and the walk continues.
      raw.assign(kBlockSize, 0);
      return raw;
    }
    const bool plain = number == SuperblockFormat::kSuperblockBlock ||
                       (number == SuperblockFormat::kBackupSuperblockBlock && superblock_.HasBackup());
    if (plain) return raw;
    TBlock block(kBlockSize, number);
    std::memcpy(block.Buffer(), raw.data(), raw.size());
    block.SetFlags(bfEncrypted);
    crypto_.DecryptBlock(block);
    return std::vector<uint8_t>(block.Buffer(), block.Buffer() + kBlockSize);
  }

  // Tries block 0 first and falls back to the backup in block 1. Only when both are refused does
  // the check stop, as nothing else can be found without them. An older superblock is upgraded in
  // memory only; the container is not written.
  bool LoadSuperblock() {
    TWrappedKey key{};
    try {
      superblock_.Load(read_(SuperblockFormat::kSuperblockBlock), key);
    } catch (const EFException&) {
      try {
        superblock_.LoadBackup(read_(SuperblockFormat::kBackupSuperblockBlock), key);
      } catch (const EFException&) {
        Problem("neither superblock copy can be read");
        return false;
      }
    }
    crypto_.SetWrappedKey(key.data(), static_cast<uint16_t>(key.size()));
    if (superblock_.Mounted()) Problem("the superblock says the file system is still mounted");
    return true;
  }

  // Joins the bitmap blocks in order, so that bit n of the result belongs to block n of the
  // container. One block of 4096 bytes covers 32768 blocks.
  std::vector<uint8_t> LoadBitmap(uint64_t first) {
    std::vector<uint8_t> image;
    for (uint64_t i = 0; i < superblock_.BitmapBlocks(); ++i) {
      const std::vector<uint8_t> block = Plain(first + i);
      image.insert(image.end(), block.begin(), block.end());
    }
    return image;
  }

  // The lowest bit of a byte comes first: block 10 is bit 2 of byte 1. A number past the end of
  // the image reads as not set.
  static bool Bit(const std::vector<uint8_t>& image, uint64_t n) {
    return n / 8 < image.size() && ((image[n / 8] >> (n % 8)) & 1);
  }

  // The first claimant keeps the block, and a later one is reported with both names. A run that
  // leaves the container is reported once and given up there, so a damaged count cannot make the
  // loop run on.
  void Claim(uint64_t first, uint64_t count, const std::string& what) {
    for (uint64_t n = first; n < first + count; ++n) {
      if (n >= owner_.size()) {
        Problem(what + " lies beyond the container at block " + std::to_string(n));
        return;
      }
      if (!owner_[n].empty()) {
        Problem("block " + std::to_string(n) + " is used by " + owner_[n] + " and by " + what);
        continue;
      }
      owner_[n] = what;
    }
  }

  // Collects the extents in file order: first those in the inode record, then those in the
  // extension blocks listed by the index block. The index and extension blocks are claimed here;
  // the data blocks are left to Visit.
  std::vector<TExtent> ReadExtents(const std::vector<uint8_t>& record, const InodeFormat::InodeHeader& header,
                                   const std::string& path) {
    using namespace InodeFormat;
    std::vector<TExtent> extents;
    // Limited to what the record can hold, as a damaged count must not lead past the direct area.
    const size_t direct = std::min<size_t>(header.extentCount, kDirectExtents);
    const auto area = std::span(record).subspan<kHeaderSize, kDirectExtentBytes>();
    for (size_t i = 0; i < direct; ++i) {
      const ExtentRecord e = DecodeDirectExtent(area, i);
      extents.push_back({e.firstBlock, e.blockCount});
    }
    // Zero can mean "no index block" because block 0 is the superblock.
    if (header.indexBlock == 0) {
      if (header.extentCount > kDirectExtents) Problem(path + ": extents beyond 200 but no index block");
      return extents;
    }
    Claim(header.indexBlock, 1, path + " (extent index)");
    if (header.extensionBlockCount != ExtensionBlocksFor(header.extentCount))
      Problem(path + ": wrong extension-block count");
    const std::vector<uint8_t> index = Plain(header.indexBlock);
    for (size_t i = 0; i < header.extensionBlockCount && i < kMaxExtensionBlocks; ++i) {
      const uint64_t number = DecodeIndexEntry(std::span(index).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
      Claim(number, 1, path + " (extent block)");
      // Claim has already reported this number, and there is no block to read.
      if (number >= owner_.size()) continue;
      const std::vector<uint8_t> block = Plain(number);
      const auto stored = std::span(block).first<kExtentBlockBytes>();
      const uint16_t count = DecodeExtentBlockCount(stored);
      for (size_t e = 0; e < count && e < kExtentsPerBlock; ++e) {
        const ExtentRecord r = DecodeExtentBlockRecord(stored, e);
        extents.push_back({r.firstBlock, r.blockCount});
      }
    }
    // Also catches a count inside an extension block that is too large, since the loop above takes
    // at most kExtentsPerBlock from it.
    if (extents.size() != header.extentCount) Problem(path + ": extent count does not match the extents stored");
    return extents;
  }

  // Checks one inode, claims its blocks and, for a folder, recurses through VisitFolder. The
  // parent is the inode of the folder that led here.
  void Visit(uint64_t number, uint64_t parent, const std::string& path) {
    if (number >= owner_.size()) {
      Problem(path + ": inode " + std::to_string(number) + " lies beyond the container");
      return;
    }
    // An inode may be reached by one path only. Stopping at the second visit also ends the
    // recursion when damaged folders form a loop.
    if (!visited_.insert(number).second) {
      Problem(path + ": inode " + std::to_string(number) + " is reached twice");
      return;
    }
    ++report_.Inodes;
    report_.InodeOf[path] = number;
    Claim(number, 1, path + " (inode)");
    const std::vector<uint8_t> record = Plain(number);
    const auto header = InodeFormat::DecodeHeader(std::span(record).first<InodeFormat::kHeaderSize>());
    // The record carries its own block number, so a record copied to or read from the wrong place
    // is noticed before its extents are believed.
    if (header.magic != InodeFormat::kMagic || header.number != number) {
      Problem(path + ": block " + std::to_string(number) + " holds no inode record of its own");
      return;
    }
    if (number != superblock_.RootInode() && header.parent != parent)
      Problem(path + ": the inode's parent is " + std::to_string(header.parent) + ", its folder " +
              std::to_string(parent));
    const bool folder = header.attributes & eaDirectory;
    // Exactly one of the two attributes must be set; the two sides are equal when both or neither
    // are.
    if (folder == bool(header.attributes & eaFile)) Problem(path + ": neither or both of file and folder");

    const std::vector<TExtent> extents = ReadExtents(record, header, path);
    report_.MostExtents = std::max<uint64_t>(report_.MostExtents, extents.size());
    uint64_t allocated = 0;
    for (const TExtent& extent : extents) {
      if (extent.Count == 0) Problem(path + ": empty extent");
      Claim(extent.First, extent.Count, path);
      allocated += extent.Count * kBlockSize;
    }
    if (folder) {
      ++report_.Folders;
      if (header.size > allocated) Problem(path + ": folder data larger than its extents");
      // The smaller size is used, so an overlarge size in the header does not ask for data the
      // extents cannot supply.
      VisitFolder(number, parent, path, extents, std::min(header.size, allocated));
    }
  }

  // Reads whole blocks until size is reached and then cuts the tail: for 5000 bytes it reads two
  // blocks, 8192 bytes, and keeps 5000. The result is shorter when the extents end early or leave
  // the container.
  std::vector<uint8_t> ReadData(const std::vector<TExtent>& extents, uint64_t size) {
    std::vector<uint8_t> data;
    for (const TExtent& extent : extents) {
      for (uint64_t n = extent.First; n < extent.First + extent.Count && data.size() < size; ++n) {
        if (n >= owner_.size()) return data;
        const std::vector<uint8_t> block = Plain(n);
        data.insert(data.end(), block.begin(), block.end());
      }
    }
    data.resize(std::min<uint64_t>(data.size(), size));
    return data;
  }

  void VisitFolder(uint64_t number, uint64_t parent, const std::string& path, const std::vector<TExtent>& extents,
                   uint64_t size) {
    using namespace DirectoryFormat;
    const std::vector<uint8_t> data = ReadData(extents, size);
    if (data.size() < kEmptyFolderSize) {
      Problem(path + ": directory file shorter than \".\" and \"..\"");
      return;
    }
    const uint32_t count = DecodeCount(std::span(data).first<kCountSize>());
    uint32_t inUse = 0;
    std::set<WideString> names;
    // Takes whole records only; a remainder too short for one is left out.
    for (uint64_t k = 0; RecordOffset(k) + kRecordSize <= data.size(); ++k) {
      const DirRecord record = DecodeRecord(std::span(data).subspan(RecordOffset(k)).first<kRecordSize>());
      if (!record.inUse) continue;
      // Counted before "." and ".." are singled out, so the stored count must include those two.
      ++inUse;
      if (k == 0) {
        if (record.name != u"." || record.inode != number) Problem(path + ": record 0 is not \".\" of the folder");
        continue;
      }
      if (k == 1) {
        if (record.name != u".." || record.inode != parent) Problem(path + ": record 1 is not \"..\" of its parent");
        continue;
      }
      if (!names.insert(record.name).second) Problem(path + ": two entries named " + Platform::ToUtf8(record.name));
      // The root's path already ends in a slash, so a child of "/" becomes "/a" and a child of
      // "/a" becomes "/a/b".
      const std::string childPath = (path == "/" ? path : path + "/") + Platform::ToUtf8(record.name);
      Visit(record.inode, number, childPath);
    }
    if (inUse != count)
      Problem(path + ": record count " + std::to_string(count) + " but " + std::to_string(inUse) + " records in use");
  }

  // Compares both bitmaps block by block with the walk's result, in both directions: a block in
  // use but marked free could be handed out again, and one marked but unreachable is lost space.
  void CompareBitmaps() {
    uint64_t used = 0;
    uint64_t bitsSet = 0;
    for (uint64_t n = 0; n < owner_.size(); ++n) {
      const bool claimed = !owner_[n].empty();
      const bool marked = Bit(blockBitmap_, n);
      used += claimed;
      bitsSet += marked;
      if (claimed && !marked) Problem("block " + std::to_string(n) + " (" + owner_[n] + ") is free in the bitmap");
      if (!claimed && marked) Problem("block " + std::to_string(n) + " is marked used but nothing reaches it");
      if (Bit(inodeBitmap_, n) != visited_.contains(n))
        Problem("block " + std::to_string(n) + ": inode bit does not match the reachable inodes");
    }
    // The bitmap fills whole blocks and so usually has spare bits: with 10,000 blocks and one
    // bitmap block, bits 10,000 to 32,767 must all be clear.
    for (uint64_t n = owner_.size(); n < blockBitmap_.size() * 8; ++n)
      if (Bit(blockBitmap_, n)) Problem("bit " + std::to_string(n) + " beyond the last block is set");
    report_.UsedBlocks = used;
    const uint64_t total = owner_.size();
    // Measured against the bits set in the bitmap, not against the claimed blocks, so a leaked
    // block is not reported a second time as a wrong free count.
    if (superblock_.FreeBlocks() != total - bitsSet)
      Problem("the superblock counts " + std::to_string(superblock_.FreeBlocks()) + " free blocks, the bitmap " +
              std::to_string(total - bitsSet));
    if (superblock_.FreeBytes() != superblock_.FreeBlocks() * kBlockSize)
      Problem("free bytes do not match free blocks");
  }

  // A reference, so the caller's reader must outlive the checker.
  const TRawBlockReader& read_;
  TBCryptoModule crypto_;
  TSuperblock superblock_;
  TConsistencyReport report_;
  // Indexed by block number; an empty string means that nothing has claimed the block yet.
  std::vector<std::string> owner_;
  std::vector<uint8_t> blockBitmap_;
  std::vector<uint8_t> inodeBitmap_;
  std::set<uint64_t> visited_;
};

}  // namespace

std::string TConsistencyReport::Describe() const {
  std::ostringstream text;
  for (const std::string& problem : Problems) text << problem << "\n";
  return text.str();
}

TConsistencyReport CheckConsistency(const TRawBlockReader& read, std::string_view passphrase) {
  return TChecker(read, passphrase).Run();
}

TConsistencyReport CheckConsistency(const TMemoryContainer& container, std::string_view passphrase) {
  return CheckConsistency([&container](uint64_t number) { return container.RawBlock(number); }, passphrase);
}

TConsistencyReport CheckConsistency(const std::vector<uint8_t>& image, std::string_view passphrase) {
  return CheckConsistency(
      [&image](uint64_t number) {
        const uint64_t offset = number * kBlockSize;
        // A block not wholly inside the image comes back empty, which Plain reports as unreadable.
        if (offset + kBlockSize > image.size()) return std::vector<uint8_t>();
        return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                    image.begin() + static_cast<std::ptrdiff_t>(offset + kBlockSize));
      },
      passphrase);
}

}  // namespace EFS::Testing
