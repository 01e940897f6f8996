// The journal writer thread: lays each handed-over group down in the journal area, marks it
// complete, writes its blocks home and marks it written.
#include <cstring>
#include <vector>

#include "engine/block_manager.h"
#include "engine/io_scheduler.h"
#include "engine/journal.h"
#include "engine/little_endian.h"

namespace EFS {

using namespace JournalFormat;

void TJournal::Execute() {
  for (;;) {
    wake_.WaitFor(settings_.WriterWait);
    // Reset before looking at the queue: a group pushed from here on signals the event again.
    wake_.Reset();
    while (TGroup group = committed_.TryPop()) {
      bool write = false;
      {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        write = !failure_ && !discardQueued_;
      }
      if (write) {
        try {
          WriteGroup(*group);
        } catch (const EFException&) {
          KeepFailure(std::current_exception());
        } catch (...) {
          KeepFailure(std::make_exception_ptr(EFFatalException()));
        }
      }
      GroupDone(*group);
      Recycle(std::move(group));
    }
    if (Terminated() && committed_.Count() == 0) return;
  }
}

void TJournal::GroupDone(TTransaction& group) {
  {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    for (TBlock* block : group.Blocks.Blocks()) {
      const auto entry = pending_.find(block->Number());
      if (entry != pending_.end() && --entry->second == 0) pending_.erase(entry);
    }
    pendingFrees_.erase(group.Id);
  }
  pendingWritten_.notify_all();
}

// On first use the journal starts afresh: a header with no complete group, the first record
// at 4096.
void TJournal::OpenStream() {
  if (stream_) return;
  const TSuperblock& superblock = manager_.Superblock();
  stream_.reset(manager_.OpenStream(static_cast<uint16_t>(superblock.JournalBlocks()),
                                    sfWriteThrough | sfKeep | sfReserved, superblock.JournalStart()));
  WriteHeader(0);
  stream_->Position = kHeaderSize;
}

void TJournal::WriteHeader(uint64_t end) {
  std::array<uint8_t, kHeaderSize> bytes{};
  EncodeHeader(TJournalHeader{kHeaderMagic, end}, bytes);
  manager_.SeekStream(stream_.get(), 0);
  manager_.WriteStream(stream_.get(), bytes.data(), kHeaderSize, 1);
}

void TJournal::WriteRecord(uint64_t offset, const TRecordHeader& record) {
  std::array<uint8_t, kRecordSize> bytes{};
  EncodeRecord(record, bytes);
  manager_.SeekStream(stream_.get(), offset);
  manager_.WriteStream(stream_.get(), bytes.data(), kRecordSize, 1);
}

void TJournal::WriteGroup(TTransaction& group) {
  OpenStream();
  const std::vector<TBlock*> blocks = group.Blocks.Blocks();
  const uint64_t blockSize = manager_.Superblock().BlockSize();
  // Commit let no group grow beyond what fits the journal after a wrap.
  const uint64_t pages = PagesFor(blocks.size(), blockSize);
  if (Align(stream_->Position) + pages * kAlignment > JournalBytes()) {
    // Wrap: the header keeps the end of the old data while the group is written at the start.
    WriteHeader(stream_->Position);
    stream_->Position = kHeaderSize;
  }

  const uint64_t recordOffset = Align(stream_->Position);
  TRecordHeader record{group.Id, kRecordMagic, static_cast<uint32_t>(blocks.size()), 0, rsJournaled};
  WriteRecord(recordOffset, record);

  std::vector<uint8_t> entries(blocks.size() * EntrySize(blockSize));
  uint8_t* entry = entries.data();
  for (const TBlock* block : blocks) {
    StoreLittleEndian<uint64_t>(entry, block->Number());
    std::memcpy(entry + kEntryNumberSize, block->Buffer(), blockSize);
    entry += EntrySize(blockSize);
  }
  manager_.SeekStream(stream_.get(), Align(stream_->Position));
  manager_.WriteStream(stream_.get(), entries.data(), static_cast<uint32_t>(entries.size()), 1);
  const uint64_t end = stream_->Position;

  record.Completion = kCompletionMagic;
  WriteRecord(recordOffset, record);
  WriteHeader(end);

  WriteHome(blocks);
  record.State = rsWritten;
  WriteRecord(recordOffset, record);
  stream_->Position = end;
}

// Writes the blocks to their home locations and waits for all of them; a failure leaves the
// group marked journaled, so the next mount writes it home again. Images that went home before
// the hand-over, with the file data, are clean.
void TJournal::WriteHome(const std::vector<TBlock*>& blocks) {
  std::vector<TBlock*> dirty;
  for (TBlock* block : blocks) {
    if (block->HasFlag(bfDirty)) dirty.push_back(block);
  }
  for (TBlock* block : dirty) block->ClearFlags(bfWriteThrough);
  manager_.SubmitInBlockOrder(dirty, ioWrite);
  for (TBlock* block : dirty) block->WaitIO();
  for (TBlock* block : dirty) block->CheckError();
}

}  // namespace EFS
