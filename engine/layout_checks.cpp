/*
 * Both checks walk the ranges the superblock lists and throw at the first one that breaks a rule.
 * The first works on the superblock's numbers alone; the second looks up each reserved block in
 * the bitmap and relies on the first having bounded those block numbers.
 */
#include "engine/layout_checks.h"

#include "engine/bitmap_format.h"
#include "engine/block_manager.h"
#include "engine/efilesystem_errors.h"
#include "engine/superblock.h"

namespace EFS {

namespace {

using TLayoutRange = TSuperblock::TLayoutRange;

// Subtracts because First + Count could wrap; the first test keeps the subtraction from going
// below zero. Of 100 blocks, First 90 with Count 10 passes and Count 11 fails.
bool Inside(const TLayoutRange& range, uint64_t totalBlocks) {
  return range.First <= totalBlocks && range.Count <= totalBlocks - range.First;
}

// Of two ranges inside the container, so that no sum passes 64 bits.
bool Overlap(const TLayoutRange& a, const TLayoutRange& b) {
  // Ranges that only touch do not overlap: with 5 blocks from 10 and a range from 15, 15 < 15 is
  // false. Without the count tests, an empty range at 12 would clash with the former.
  return a.Count > 0 && b.Count > 0 && a.First < b.First + b.Count && b.First < a.First + a.Count;
}

}  // namespace

void RequireLayoutInside(const TSuperblock& superblock) {
  const uint64_t totalBlocks = superblock.TotalBlocks();
  const auto ranges = superblock.LayoutRanges();
  // Tested ahead of the loop, which would report the journal as general damage.
  if (!Inside(ranges[TSuperblock::lpJournal], totalBlocks))
    throw EFIntegrityException(FilesystemErrors::kJournalNotInUse);
  for (const TLayoutRange& range : ranges)
    if (!Inside(range, totalBlocks)) throw EFIntegrityException(FilesystemErrors::kLayoutDamaged);
  // A stream shorter than the bitmap would leave the rest of it reading as free blocks.
  if (uint64_t{superblock.BitmapBlocks()} * superblock.BlockSize() < BitmapFormat::ByteSizeFor(totalBlocks))
    throw EFIntegrityException(FilesystemErrors::kLayoutDamaged);
  for (size_t i = 0; i < ranges.size(); ++i)
    for (size_t j = i + 1; j < ranges.size(); ++j)
      if (Overlap(ranges[i], ranges[j])) throw EFIntegrityException(FilesystemErrors::kLayoutDamaged);
}

void RequireLayoutInUse(TBlockManager& manager) {
  const auto ranges = manager.Superblock().LayoutRanges();
  TBlockBitmap& bitmap = *manager.GetBlockBitmap();
  for (size_t part = 0; part < ranges.size(); ++part) {
    const TLayoutRange& range = ranges[part];
    for (uint64_t number = range.First; number < range.First + range.Count; ++number) {
      if (bitmap.TestBit(number)) continue;
      throw EFIntegrityException(part == TSuperblock::lpJournal ? FilesystemErrors::kJournalNotInUse
                                                                : FilesystemErrors::kLayoutNotInUse);
    }
  }
}

}  // namespace EFS
