// Recovery at mount: writes home every complete group of the journal that was not yet written.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/block_manager.h"
#include "engine/journal.h"
#include "engine/little_endian.h"

namespace EFS {

using namespace JournalFormat;

struct TJournal::TReplayedGroup {
  std::vector<std::unique_ptr<TBlock>> Blocks;
};

bool TJournal::ReadAt(TDataStream& stream, uint64_t offset, void* destination, uint64_t bytes) {
  manager_.SeekStream(&stream, offset);
  return manager_.ReadStream(&stream, destination, static_cast<uint32_t>(bytes), 1) == bytes;
}

bool TJournal::Replay() {
  const TSuperblock& superblock = manager_.Superblock();
  std::unique_ptr<TDataStream> stream(manager_.OpenStream(static_cast<uint16_t>(superblock.JournalBlocks()),
                                                          sfWriteThrough | sfReserved, superblock.JournalStart()));
  std::array<uint8_t, kHeaderSize> headerBytes{};
  if (!ReadAt(*stream, 0, headerBytes.data(), kHeaderSize)) return false;
  const TJournalHeader header = DecodeHeader(headerBytes);
  if (header.Magic != kHeaderMagic) return false;

  std::vector<std::unique_ptr<TReplayedGroup>> groups;
  ReadGroups(*stream, header.End, groups);
  for (auto& group : groups) WriteReplayedGroup(*group);

  // Nothing read before the replay may be served again.
  cache_.Clear();
  for (auto& group : groups) {
    for (auto& block : group->Blocks) manager_.ForgetBlock(block->Number());
  }
  manager_.LoadBitmaps();
  manager_.RecountFreeBlocks();

  // Every group is home now: the journal lists none any more, so that no later mount lays these
  // images again, and the writer starts it afresh on first use. Written once the bitmaps are
  // the replayed ones, which must mark the journal's blocks in use.
  std::array<uint8_t, kHeaderSize> emptyHeader{};
  EncodeHeader(TJournalHeader{kHeaderMagic, 0}, emptyHeader);
  manager_.SeekStream(stream.get(), 0);
  manager_.WriteStream(stream.get(), emptyHeader.data(), kHeaderSize, 1);
  stream_.reset();
  manager_.BeginTransaction();
  manager_.WriteSuperblock();
  manager_.Commit();
  return true;
}

// Reads the complete groups from offset 4096 up to the header's end, in journal order, keeping
// those not yet written home. The scan ends at the first record that is incomplete, is older
// than the one before it (left from an earlier lap), or does not fit the journal.
void TJournal::ReadGroups(TDataStream& stream, uint64_t end, std::vector<std::unique_ptr<TReplayedGroup>>& groups) {
  const uint64_t blockSize = manager_.Superblock().BlockSize();
  const uint64_t totalBlocks = manager_.Superblock().TotalBlocks();
  uint64_t position = kHeaderSize;
  bool first = true;
  uint64_t previousId = 0;
  std::vector<uint8_t> entries;
  while (position < end) {
    const uint64_t recordOffset = Align(position);
    std::array<uint8_t, kRecordSize> recordBytes{};
    if (!ReadAt(stream, recordOffset, recordBytes.data(), kRecordSize)) break;
    const TRecordHeader record = DecodeRecord(recordBytes);
    if (!record.IsComplete() || (!first && record.Id < previousId)) break;
    const uint64_t entriesOffset = Align(recordOffset + kRecordSize);
    const uint64_t entryBytes = static_cast<uint64_t>(record.Count) * EntrySize(blockSize);
    if (entriesOffset + entryBytes > JournalBytes()) break;
    entries.resize(entryBytes);
    if (!ReadAt(stream, entriesOffset, entries.data(), entryBytes)) break;
    position = entriesOffset + entryBytes;
    first = false;
    previousId = record.Id;
    lastGroupId_ = std::max(lastGroupId_, record.Id);
    if (record.State != rsJournaled) continue;

    auto group = std::make_unique<TReplayedGroup>();
    std::unordered_map<uint64_t, TBlock*> byNumber;
    bool valid = true;
    for (const uint8_t* entry = entries.data(); entry < entries.data() + entryBytes; entry += EntrySize(blockSize)) {
      const uint64_t number = LoadLittleEndian<uint64_t>(entry);
      if (number >= totalBlocks) {
        valid = false;
        break;
      }
      TBlock*& block = byNumber[number];
      if (!block) {
        group->Blocks.push_back(std::make_unique<TBlock>(static_cast<uint16_t>(blockSize), number));
        block = group->Blocks.back().get();
      }
      std::memcpy(block->Buffer(), entry + kEntryNumberSize, blockSize);
      block->SetFlags(bfValid | bfDirty);
    }
    if (!valid) break;
    groups.push_back(std::move(group));
  }
}

void TJournal::WriteReplayedGroup(TReplayedGroup& group) {
  for (auto& block : group.Blocks) manager_.ScheduleWrite(block.get());
  for (auto& block : group.Blocks) block->WaitIO();
  for (auto& block : group.Blocks) block->CheckError();
}

}  // namespace EFS
