// Open-file records and the mapping of a file's byte positions onto its extents.
//
// Bytes of a file at or beyond its size are never trusted: a shrunk file keeps the extent in
// which its size ends, and freshly allocated blocks may never have been written. So whenever a
// file grows over such bytes (a write past the end, SetSize to a larger size) they are written
// with zeros first, and a file never shows data it did not write.
#include <algorithm>
#include <array>

#include "engine/block_manager.h"
#include "engine/dentry.h"
#include "engine/efilesystem.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"
#include "engine/journal.h"
#include "engine/open_file.h"
#include "platform/wall_clock.h"

namespace EFS {

namespace {

constexpr size_t kZeroChunk = 64 * 1024;
// The blocks of a folder's records read together when a change comes to one only the container
// holds: 252 records of 520 bytes in 4 KiB blocks.
constexpr uint64_t kFolderBlocksReadAhead = 32;

efs_time_t Now() { return static_cast<efs_time_t>(Platform::WallClockSeconds()); }

// The extent that holds a byte position, with the byte offset at which it begins.
struct TExtentSpot {
  const TDataStream* extent = nullptr;
  uint64_t start = 0;
};

TExtentSpot FindExtent(const TInode& inode, uint64_t position, uint64_t blockSize) {
  const size_t index = inode.ExtentHolding(position / blockSize);
  if (index == inode.ExtentCount()) return {};
  return {&inode.Extents()[index], inode.ExtentStart(index) * blockSize};
}

uint64_t AllocatedBytes(const TInode& inode, uint64_t blockSize) { return inode.AllocatedBlocks() * blockSize; }

}  // namespace

std::unique_ptr<TFile> TEFilesystem::OpenDentry(TDentry* dentry, uint16_t access, uint16_t flags) {
  return std::make_unique<TFile>(dentry, access, flags);
}

void TEFilesystem::ReleaseFile(std::unique_ptr<TFile> file) {
  if (file->Written) inodeManager_->WriteInode(file->Inode);
}

void TEFilesystem::SetPosition(TFile& file, uint64_t position) { file.Position = position; }

uint64_t TEFilesystem::BlockSize() const { return blockManager_->Superblock().BlockSize(); }

// A folder's records lie in extents of a block or a few: the blocks of all the extents a read
// spans are read together, instead of one extent after another.
void TEFilesystem::ReadJournaledAhead(const TInode& inode, uint64_t position, uint64_t bytes, bool keepGapInodes) {
  const uint64_t blockSize = BlockSize();
  const uint64_t end = position + bytes;
  std::vector<uint64_t> numbers;
  while (position < end) {
    const TExtentSpot spot = FindExtent(inode, position, blockSize);
    if (!spot.extent || !(spot.extent->Flags & sfJournaled)) return;
    const uint64_t extentEnd = spot.start + spot.extent->BlockCount * blockSize;
    for (uint64_t block = (position - spot.start) / blockSize; block < spot.extent->BlockCount; ++block) {
      if (spot.start + block * blockSize >= end) break;
      numbers.push_back(spot.extent->FirstBlock + block);
    }
    if (extentEnd <= position) return;
    position = extentEnd;
  }
  if (numbers.size() > 1) blockManager_->Journal().ReadAhead(numbers, keepGapInodes);
}

// A folder's records are mostly changed in their order (every file of a folder removed in turn),
// and a folder larger than the journal cache has had its first blocks dropped by the time its last
// ones are read: one transfer for the next blocks costs little more than one for the block alone.
// The files' inode records between them are not kept; a removal has no use for them.
void TEFilesystem::ReadFolderBlocksAhead(const TInode& inode, uint64_t position) {
  if (position >= inode.Size()) return;
  const uint64_t blockSize = BlockSize();
  const TExtentSpot spot = FindExtent(inode, position, blockSize);
  if (!spot.extent || !(spot.extent->Flags & sfJournaled)) return;
  if (!blockManager_->Journal().OnlyContainerHolds(spot.extent->FirstBlock + (position - spot.start) / blockSize))
    return;
  // Blocks read ahead must outlast the trims of the journal cache until their changes come.
  const uint64_t blocks =
      std::clamp<uint64_t>(blockManager_->Journal().CacheBlockLimit() / 8, 1, kFolderBlocksReadAhead);
  const uint64_t start = position - position % blockSize;
  ReadJournaledAhead(inode, start, std::min(blocks * blockSize, inode.Size() - start), false);
}

// Bytes between the allocated end and the size (a file grown by SetSize) were never written and
// read as zeros. The position moves only once the whole read succeeded.
uint64_t TEFilesystem::ReadAt(TFile& file, void* buffer, uint64_t count) {
  const TInode& inode = *file.Inode;
  if (file.Position >= inode.Size()) return 0;
  const uint64_t total = std::min(count, inode.Size() - file.Position);
  const uint64_t blockSize = BlockSize();
  auto* target = static_cast<uint8_t*>(buffer);
  uint64_t position = file.Position;
  uint64_t remaining = total;
  ReadJournaledAhead(inode, position, total, true);
  while (remaining > 0) {
    const TExtentSpot spot = FindExtent(inode, position, blockSize);
    if (!spot.extent) {
      std::fill_n(target, remaining, uint8_t{0});
      break;
    }
    TDataStream stream = *spot.extent;
    stream.Position = position - spot.start;
    const uint64_t piece = std::min(stream.BlockCount * blockSize - stream.Position, remaining);
    blockManager_->ReadStream(&stream, target, static_cast<uint32_t>(piece), 1);
    position += piece;
    target += piece;
    remaining -= piece;
  }
  file.Position += total;
  return total;
}

void TEFilesystem::StartReading(const WideString& path, uint64_t bytes) {
  TCall call(*this);
  const TDentry* entry = Lookup(PreparePath(path));
  if (!entry || entry->IsDirectory()) return;
  const TInode& inode = *entry->Inode();
  const uint64_t blockSize = BlockSize();
  const uint64_t end = std::min(bytes, inode.Size());
  for (uint64_t position = 0; position < end;) {
    const TExtentSpot spot = FindExtent(inode, position, blockSize);
    if (!spot.extent) return;
    TDataStream stream = *spot.extent;
    stream.Position = position - spot.start;
    const uint64_t piece = std::min(stream.BlockCount * blockSize - stream.Position, end - position);
    blockManager_->StartReading(stream, piece);
    position += piece;
  }
}

void TEFilesystem::WriteAt(TFile& file, const void* buffer, uint64_t count) {
  file.Written = true;
  if (count == 0) return;
  TInode& inode = *file.Inode;
  const uint64_t blockSize = BlockSize();
  const uint64_t allocated = AllocatedBytes(inode, blockSize);
  // A write far behind the end would fill the container with zeros before it failed.
  const uint64_t end = file.Position + count;
  if (end > allocated && (end - allocated + blockSize - 1) / blockSize > blockManager_->Superblock().FreeBlocks())
    throw TBlockManager::OutOfBlocksErr();
  const uint64_t trusted = std::min(inode.Size(), allocated);
  if (file.Position > trusted) WriteZeros(file, trusted, file.Position);
  WriteData(file, file.Position, static_cast<const uint8_t*>(buffer), count);
  file.Position += count;
}

void TEFilesystem::WriteZeros(TFile& file, uint64_t from, uint64_t to) {
  static const std::array<uint8_t, kZeroChunk> zeros{};
  while (from < to) {
    const uint64_t piece = std::min<uint64_t>(to - from, zeros.size());
    WriteData(file, from, zeros.data(), piece);
    from += piece;
  }
}

void TEFilesystem::WriteData(TFile& file, uint64_t position, const uint8_t* source, uint64_t count) {
  TInode& inode = *file.Inode;
  const uint64_t blockSize = BlockSize();
  if (inode.IsDirectory()) ReadFolderBlocksAhead(inode, position);
  const bool allocated = Allocate(inode, position + count);

  uint64_t remaining = count;
  while (remaining > 0) {
    const TExtentSpot spot = FindExtent(inode, position, blockSize);
    if (!spot.extent) throw Err(FilesystemErrors::kNoDataStreamLeft);
    TDataStream stream = *spot.extent;
    stream.Position = position - spot.start;
    if (file.Flags & kOpenWriteThrough)
      stream.Flags |= sfWriteThrough;
    else
      stream.Flags &= static_cast<uint8_t>(~sfWriteThrough);
    const uint64_t piece = std::min(stream.BlockCount * blockSize - stream.Position, remaining);
    blockManager_->WriteStream(&stream, source, static_cast<uint32_t>(piece), 1);
    position += piece;
    source += piece;
    remaining -= piece;
  }

  const bool grown = position > inode.Size();
  if (grown) inode.SetSize(position);
  inode.SetModificationTime(Now());
  if (grown || allocated) inodeManager_->WriteInode(&inode);
}

bool TEFilesystem::Allocate(TInode& inode, uint64_t end) {
  const uint64_t blockSize = BlockSize();
  const uint64_t have = AllocatedBytes(inode, blockSize);
  if (end <= have) return false;
  // All the blocks still needed at once, the last extent grown in place first, so that a file
  // written in large pieces stays in few extents.
  uint64_t needed = (end - have + blockSize - 1) / blockSize;
  while (needed > 0) {
    if (inode.ExtentCount() > 0) {
      TDataStream& last = inode.ChangeLastExtent();
      const uint64_t room = kMaxStreamBlocks - last.BlockCount;
      const uint16_t grown =
          room == 0 ? 0 : blockManager_->ExtendStream(&last, static_cast<uint16_t>(std::min(needed, room)));
      needed -= grown;
      if (grown > 0) continue;
    }
    TDataStream* added = blockManager_->AllocStream(static_cast<uint16_t>(std::min<uint64_t>(needed, kMaxStreamBlocks)),
                                                    inode.ExtentFlags());
    const TDataStream extent = *added;
    blockManager_->CloseStream(added);
    if (extent.BlockCount == 0) throw Err(FilesystemErrors::kNoDataStreamLeft);
    inode.AppendExtent(extent);
    needed -= extent.BlockCount;
  }
  return true;
}

void TEFilesystem::Truncate(TFile& file, uint64_t size) {
  file.Written = true;
  TInode& inode = *file.Inode;
  const uint64_t oldSize = inode.Size();
  if (size > oldSize) {
    const uint64_t stale = std::min(size, AllocatedBytes(inode, BlockSize()));
    if (stale > oldSize) WriteZeros(file, oldSize, stale);
  }
  inode.SetSize(size);
  inode.SetModificationTime(Now());
  inodeManager_->TrimExtents(&inode);
}

}  // namespace EFS
