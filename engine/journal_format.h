#pragma once
// Layout of the journal: a data stream of the superblock's journal blocks. A 24-byte header at
// offset 0 says where the last complete group ends; each group is a 24-byte record header on a
// 4096-byte boundary, then, from the next boundary, its entries back to back: the block number
// and the block's plain data. Every container depends on these numbers; the integers are
// little-endian and the offsets are byte positions within the journal stream.
#include <cstddef>
#include <cstdint>
#include <span>

namespace EFS::JournalFormat {

// JournalHeader, at offset 0.
inline constexpr uint32_t kHeaderMagic = 0x1354D822;
inline constexpr uint32_t kHeaderVersion = 3;       // written, not read
inline constexpr size_t kHeaderMagicOffset = 0;     // 4
inline constexpr size_t kHeaderVersionOffset = 4;   // 4
inline constexpr size_t kHeaderReservedOffset = 8;  // 8, zero
inline constexpr size_t kHeaderEndOffset = 16;      // 8, just behind the last complete group's entries
inline constexpr size_t kHeaderSize = 24;

// JournalRecordHeader, one per group.
inline constexpr uint32_t kRecordMagic = 0x34FEA06D;
inline constexpr uint32_t kCompletionMagic = 0x1AD2A706;  // once every entry is written
inline constexpr size_t kRecordIdOffset = 0;              // 8
inline constexpr size_t kRecordMagicOffset = 8;           // 4
inline constexpr size_t kRecordCountOffset = 12;          // 4, entries
inline constexpr size_t kRecordCompletionOffset = 16;     // 4, 0 until complete
inline constexpr size_t kRecordStateOffset = 20;          // 4
inline constexpr size_t kRecordSize = 24;

enum TRecordState : uint32_t {
  rsJournaled = 1,  // complete in the journal, its home blocks perhaps not yet written
  rsWritten = 2,    // written to its home blocks
};

// JournalEntry: the block number, then the block's data.
inline constexpr size_t kEntryNumberSize = 8;

inline constexpr uint64_t kAlignment = 4096;

// The next boundary strictly behind p, also when p already lies on one: the first record is
// at Align(24) = 4096 and a group's entries start one boundary behind its record.
inline constexpr uint64_t Align(uint64_t p) { return p - p % kAlignment + kAlignment; }

inline constexpr uint64_t EntrySize(uint64_t blockSize) { return kEntryNumberSize + blockSize; }

// The 4096-byte pages a group of n blocks takes: its record, then its entries.
inline constexpr uint64_t PagesFor(uint64_t entries, uint64_t blockSize) {
  return 1 + (entries * EntrySize(blockSize) + kAlignment - 1) / kAlignment;
}

struct TJournalHeader {
  uint32_t Magic = kHeaderMagic;
  uint64_t End = 0;
};

struct TRecordHeader {
  uint64_t Id = 0;
  uint32_t Magic = kRecordMagic;
  uint32_t Count = 0;
  uint32_t Completion = 0;
  uint32_t State = rsJournaled;

  bool IsComplete() const { return Magic == kRecordMagic && Completion == kCompletionMagic; }
};

void EncodeHeader(const TJournalHeader& header, std::span<uint8_t, kHeaderSize> out);
TJournalHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> in);
void EncodeRecord(const TRecordHeader& record, std::span<uint8_t, kRecordSize> out);
TRecordHeader DecodeRecord(std::span<const uint8_t, kRecordSize> in);

}  // namespace EFS::JournalFormat
