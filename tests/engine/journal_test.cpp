// The journal on a real block manager: group commit, the records it lays down, the writer's
// failures, and replay after crashes at every step of the writer's sequence.
#include "engine/journal.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crash_cuts.h"
#include "engine/block_manager.h"
#include "engine/efilesystem_errors.h"
#include "engine/journal_format.h"
#include "engine/little_endian.h"
#include "engine/superblock_format.h"
#include "memory_container.h"
#include "recording_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using namespace JournalFormat;
using Testing::TMemoryContainer;
using Testing::TRecordingContainer;
using Testing::TTestVolume;

constexpr uint32_t kBlockSize = 4096;
constexpr uint64_t kBlocks = 2048;

using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

// Wraps a stream so that leaving the scope closes it through its manager. The deleter keeps a
// reference to the manager, so the manager has to outlive the stream.
TStream Hold(TBlockManager& manager, TDataStream* stream) {
  return TStream(stream, [&manager](TDataStream* held) { manager.CloseStream(held); });
}

// Reads the journal area through an ordinary stream laid over its blocks, opened without
// sfJournaled. The offset counts bytes from the start of the journal, so 0 is the header and 4096
// the first record.
std::vector<uint8_t> ReadJournal(TBlockManager& manager, uint64_t offset, uint64_t bytes) {
  // The writer works in the background; without this wait the read could see a group half laid
  // down or a record whose state is about to change.
  manager.Journal().WaitUntilWritten();
  const TSuperblock& superblock = manager.Superblock();
  TStream journal = Hold(
      manager, manager.OpenStream(static_cast<uint16_t>(superblock.JournalBlocks()), 0, superblock.JournalStart()));
  std::vector<uint8_t> result(bytes);
  manager.SeekStream(journal.get(), offset);
  manager.ReadStream(journal.get(), result.data(), static_cast<uint32_t>(bytes), 1);
  return result;
}

TJournalHeader HeaderOf(TBlockManager& manager) {
  const std::vector<uint8_t> bytes = ReadJournal(manager, 0, kHeaderSize);
  return DecodeHeader(std::span<const uint8_t, kHeaderSize>(bytes.data(), kHeaderSize));
}

// The offset must be the start of a record's page, such as 4096 or 16384; any other place decodes
// to a record that is not complete.
TRecordHeader RecordAt(TBlockManager& manager, uint64_t offset) {
  const std::vector<uint8_t> bytes = ReadJournal(manager, offset, kRecordSize);
  return DecodeRecord(std::span<const uint8_t, kRecordSize>(bytes.data(), kRecordSize));
}

// A file system with one journaled stream of metadata blocks, each filled with one letter, the
// version of the last transaction that wrote it.
class JournalTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kMetadataBlocks = 4;

  // Builds the starting image: formats, commits one journaled stream full of 'a', and unmounts, so
  // that a later mount has nothing to recover. Hands back the stream's first block through
  // firstBlock, by which the tests open it again, since no directory names it.
  static std::vector<uint8_t> Prepared(uint16_t metadataBlocks, uint64_t& firstBlock) {
    TMemoryContainer container(kBlocks * kBlockSize);
    TTestVolume volume(container);
    volume.Format();
    TBlockManager& manager = volume.Manager();
    manager.BeginTransaction();
    TStream metadata = Hold(manager, manager.AllocStream(metadataBlocks, sfJournaled));
    const std::string text(metadataBlocks * kBlockSize, 'a');
    manager.WriteStream(metadata.get(), text.data(), static_cast<uint32_t>(text.size()), 1);
    manager.Commit();
    firstBlock = metadata->FirstBlock;
    volume.Unmount();
    return container.Image();
  }

  // A group is handed to the writer when it holds the limit of blocks or when a commit comes after
  // the interval. A test that wants to see one of the two sets the other out of reach, such as an
  // interval of one hour.
  static TBlockManagerSettings Settings(std::chrono::milliseconds handOver, uint32_t limit = 100) {
    TBlockManagerSettings settings = Testing::FastSettings();
    settings.Journal.HandOverInterval = handOver;
    settings.Journal.GroupBlockLimit = limit;
    return settings;
  }

  // Writes the letter into metadata blocks first .. first + count - 1.
  static void WriteVersion(TBlockManager& manager, uint64_t metadata, char letter, uint16_t first, uint16_t count) {
    // Opened with the full length and then positioned, so first counts from the start of the
    // metadata and not from the disk. The caller must have a transaction open and keep first +
    // count within kMetadataBlocks.
    TStream stream = Hold(manager, manager.OpenStream(kMetadataBlocks, sfJournaled, metadata));
    manager.SeekStream(stream.get(), uint64_t{first} * kBlockSize);
    const std::string text(count * kBlockSize, letter);
    manager.WriteStream(stream.get(), text.data(), static_cast<uint32_t>(text.size()), 1);
  }

  // Gives one letter for each block, so "bbbb" means that all four hold version b. A block of
  // mixed bytes shows as '?', which tells a half-written block from an old one.
  static std::string Versions(TBlockManager& manager, uint64_t metadata, uint16_t blocks = kMetadataBlocks) {
    TStream stream = Hold(manager, manager.OpenStream(blocks, sfJournaled, metadata));
    std::string versions;
    std::vector<uint8_t> block(kBlockSize);
    for (uint16_t i = 0; i < blocks; ++i) {
      manager.ReadStream(stream.get(), block.data(), kBlockSize, 1);
      const bool uniform = std::all_of(block.begin(), block.end(), [&](uint8_t byte) { return byte == block[0]; });
      versions += uniform ? static_cast<char>(block[0]) : '?';
    }
    return versions;
  }
};

// The header has the first page, the record the page at 4096, and the entries start at 8192. One
// entry of 4104 bytes ends at 12296, which is the header's End, and the next record goes to the
// following boundary, 16384.
TEST_F(JournalTest, AOneBlockGroupLiesAt4096WithItsEntryAt8192AndTheNextRecordAt16384) {
  uint64_t metadata = 0;
  TMemoryContainer container(Prepared(kMetadataBlocks, metadata));
  TTestVolume volume(container);
  volume.Mount();
  TBlockManager& manager = volume.Manager();

  manager.BeginTransaction();
  WriteVersion(manager, metadata, 'b', 0, 1);
  manager.Commit();
  EXPECT_EQ(HeaderOf(manager).End, 12296u);
  const TRecordHeader first = RecordAt(manager, 4096);
  EXPECT_EQ(first.Count, 1u);
  EXPECT_TRUE(first.IsComplete());
  EXPECT_EQ(first.State, static_cast<uint32_t>(rsWritten));
  const std::vector<uint8_t> entry = ReadJournal(manager, 8192, EntrySize(kBlockSize));
  // An entry is the block's home number in 8 bytes, followed by the whole block; checking the
  // first and last data byte shows that the block starts and ends where it should.
  EXPECT_EQ(LoadLittleEndian<uint64_t>(entry.data()), metadata);
  EXPECT_EQ(entry[8], 'b');
  EXPECT_EQ(entry[8 + kBlockSize - 1], 'b');

  manager.BeginTransaction();
  WriteVersion(manager, metadata, 'c', 1, 1);
  manager.Commit();
  const TRecordHeader second = RecordAt(manager, 16384);
  EXPECT_EQ(second.Count, 1u);
  EXPECT_GT(second.Id, first.Id);
  // The second group follows the same pattern from its own record: 16384 + 4096 for the record
  // page + 4104 for its entry = 24584.
  EXPECT_EQ(HeaderOf(manager).End, 16384u + 4096 + 4104);
  volume.Unmount();
}

// The interval of an hour leaves only the block limit to close the group. The first commit brings
// 60 blocks, under the limit; the second brings 120, which is over it, and the whole group goes
// out instead of being split at 100.
TEST_F(JournalTest, SmallTransactionsShareAGroupUntilItHolds100Blocks) {
  uint64_t metadata = 0;
  TMemoryContainer container(Prepared(120, metadata));
  TTestVolume volume(container, Settings(std::chrono::hours(1)));
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  // The record at 4096 still comes from the session that prepared the image, and a new session
  // lays its first group over it. A changed id is therefore the sign that a group has been handed
  // over.
  const uint64_t previousSession = RecordAt(manager, 4096).Id;

  manager.BeginTransaction();
  // Stays open over both commits, so the second write goes on at block 60. Writing the first 60
  // blocks again would not give the 120 entries expected below.
  TStream stream = Hold(manager, manager.OpenStream(120, sfJournaled, metadata));
  const std::string half(60 * kBlockSize, 'b');
  manager.WriteStream(stream.get(), half.data(), static_cast<uint32_t>(half.size()), 1);
  manager.Commit();
  EXPECT_EQ(RecordAt(manager, 4096).Id, previousSession) << "60 blocks stay in the open group";

  manager.BeginTransaction();
  manager.WriteStream(stream.get(), half.data(), static_cast<uint32_t>(half.size()), 1);
  manager.Commit();
  const TRecordHeader group = RecordAt(manager, 4096);
  EXPECT_NE(group.Id, previousSession);
  EXPECT_EQ(group.Count, 120u) << "the second commit hands one group of both over";
  EXPECT_EQ(HeaderOf(manager).End, 8192u + 120 * 4104);
  volume.Unmount();
}

// The first commit falls within the 500 ms and leaves its two blocks in the open group. The commit
// after the sleep brings two more and sends all four together. The last part lets the interval run
// out again with nothing in the group.
TEST_F(JournalTest, AGroupIsHandedOverByTheFirstCommitAfterTheIntervalButNeverEmpty) {
  uint64_t metadata = 0;
  TMemoryContainer container(Prepared(kMetadataBlocks, metadata));
  TTestVolume volume(container, Settings(std::chrono::milliseconds(500)));
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  const uint64_t previousSession = RecordAt(manager, 4096).Id;

  manager.BeginTransaction();
  WriteVersion(manager, metadata, 'b', 0, 2);
  manager.Commit();
  EXPECT_EQ(RecordAt(manager, 4096).Id, previousSession) << "within the interval the group stays open";

  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  manager.BeginTransaction();
  // Takes blocks 2 and 3, not those of the first commit, so the group must count 2 + 2 = 4
  // entries.
  WriteVersion(manager, metadata, 'c', 2, 2);
  manager.Commit();
  const TRecordHeader group = RecordAt(manager, 4096);
  EXPECT_NE(group.Id, previousSession);
  EXPECT_EQ(group.Count, 4u);

  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // Read before the empty transaction: a group laid down by it, even one without entries, would
  // move End.
  const uint64_t end = HeaderOf(manager).End;
  manager.BeginTransaction();
  manager.Commit();
  EXPECT_EQ(HeaderOf(manager).End, end) << "an empty transaction hands nothing over";
  volume.Unmount();
}

// A session whose writer could not write a group home: the group is complete in the journal,
// its home blocks still hold the previous version, and the container is left mounted.
class JournalFailureTest : public JournalTest {
 protected:
  // Leaves a session in the state that the tests below start from. The order matters: the volume
  // mounts while writes still succeed, then home writes are made to fail, and only then does a
  // transaction run, so its group reaches the journal but goes no further.
  void SetUp() override {
    TMemoryContainer prepared(Prepared(kMetadataBlocks, metadata_));
    container_ = std::make_unique<TMemoryContainer>(prepared.Image());
    failing_ = std::make_unique<TTestVolume>(*container_);
    failing_->Mount();
    TBlockManager& manager = failing_->Manager();
    // Every home write fails: only the superblocks and the journal area take writes.
    const uint64_t journalStart = manager.Superblock().JournalStart() * kBlockSize;
    // Both bounds are byte offsets, as the write hook receives offsets and not block numbers; the
    // end is exclusive.
    const uint64_t journalEnd = journalStart + manager.Superblock().JournalBlocks() * kBlockSize;
    // Returning true makes the write fail. The bounds are captured by value because the container
    // calls this long after SetUp has returned. The first two blocks stay writable for the
    // superblocks.
    container_->FailWrite = [=](uint64_t offset, uint32_t) {
      return offset >= 2 * kBlockSize && (offset < journalStart || offset >= journalEnd);
    };
    manager.BeginTransaction();
    // The stream is closed at the end of this statement and nothing is written to it. What remains
    // is the allocation itself, so the group also has to carry the bitmap change that a replay
    // must bring back.
    allocated_ = Hold(manager, manager.AllocStream(3, 0))->FirstBlock;
    WriteVersion(manager, metadata_, 'b', 0, kMetadataBlocks);
    manager.Commit();
    // The commit does not report the failure, since the writer runs on its own. Waiting here makes
    // sure that it has already failed when a test starts.
    manager.Journal().WaitUntilWritten();
    freeAfter_ = manager.Superblock().FreeBlocks();
  }

  uint64_t metadata_ = 0;
  // Declared before failing_, so it is destroyed after it: the volume works on this container
  // until its own end.
  std::unique_ptr<TMemoryContainer> container_;
  std::unique_ptr<TTestVolume> failing_;
  uint64_t allocated_ = 0;  // the first of three blocks the failed group allocates
  // The free count that the failed session held in memory after its commit, and so the count that
  // a replay has to arrive at.
  uint64_t freeAfter_ = 0;
};

// The journal's blocks were reserved at format; the writer writes them while the callers'
// transactions go on, so it never takes one into use, not even one that the bitmap has come to
// mark free: that is damage, which stops the writer and reaches the next caller. Here a bitmap
// that marks its own block free hands that block out, to a journaled stream whose data then
// stands as the committed bitmap page, and a rollback restores the bitmap from that data.
TEST_F(JournalTest, TheWriterNeverTakesAJournalBlockIntoUse) {
  uint64_t metadata = 0;
  TMemoryContainer container(Prepared(kMetadataBlocks, metadata));
  uint64_t bitmapBlock = 0;
  {
    TTestVolume volume(container);
    volume.Mount();
    bitmapBlock = volume.Manager().Superblock().BlockBitmapStart();
    volume.Unmount();
  }
  std::vector<uint8_t> bitmap = Testing::DecryptedBlock(container, bitmapBlock);
  // A clear bit means free, and the lowest bit of a byte stands for its first block. For block 10
  // this would clear bit 2 of byte 1, with the mask 0xFB.
  bitmap[bitmapBlock / 8] &= static_cast<uint8_t>(~(1u << (bitmapBlock % 8)));
  Testing::StoreEncrypted(container, bitmapBlock, bitmap);

  TTestVolume volume(container);
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  manager.BeginTransaction();
  TStream stream = Hold(manager, manager.AllocStream(1, sfJournaled));
  // Everything below rests on this: had the allocator handed out some other block, the text would
  // not land in the bitmap.
  ASSERT_EQ(stream->FirstBlock, bitmapBlock);
  // As bitmap bytes, 'x' is 0x78: bits 3 to 6 are set and bits 0, 1, 2 and 7 are clear, so four of
  // every eight blocks come to be marked free, journal blocks among them.
  const std::string text(kBlockSize, 'x');
  manager.WriteStream(stream.get(), text.data(), kBlockSize, 1);
  manager.Commit();
  manager.Journal().WaitUntilWritten();
  manager.BeginTransaction();
  manager.Rollback();
  const uint64_t journal = manager.Superblock().JournalStart();
  // Counts the clear bits over the journal's own range in the bitmap held in memory, so that the
  // counts before and after the writer's work can be compared.
  auto freeJournalBlocks = [&] {
    uint64_t count = 0;
    for (uint64_t number = journal; number < journal + manager.Superblock().JournalBlocks(); ++number)
      count += !manager.GetBlockBitmap()->TestBit(number);
    return count;
  };
  const uint64_t freeBefore = freeJournalBlocks();
  // Without a journal block marked free the writer would have nothing to trip over, and the loop
  // below would prove nothing.
  ASSERT_GT(freeBefore, 0u);
  const uint64_t freeBlocks = manager.Superblock().FreeBlocks();

  // Groups until the writer reaches a journal block marked free.
  std::u16string failure;
  // Each round adds one group and moves the writer further along the journal. A failure comes out
  // of the BeginTransaction of the next round, which is why only that call is guarded. The bound
  // of 100 ends the test if no failure ever comes.
  for (int group = 0; group < 100 && failure.empty(); ++group) {
    try {
      manager.BeginTransaction();
    } catch (const EFIntegrityException& error) {
      failure = error.Message;
      break;
    }
    WriteVersion(manager, metadata, 'b', 0, kMetadataBlocks);
    manager.Commit();
    // Gives the writer time to fail before the next round asks for a transaction, so the failure
    // turns up at a known point.
    manager.Journal().WaitUntilWritten();
  }
  EXPECT_EQ(failure, std::u16string_view(FilesystemErrors::kLayoutNotInUse));
  EXPECT_EQ(freeJournalBlocks(), freeBefore) << "the writer took journal blocks into use";
  EXPECT_EQ(manager.Superblock().FreeBlocks(), freeBlocks);
  // The failure is not used up by having been thrown once: Unmount reports it again and leaves the
  // container marked as mounted.
  EXPECT_THROW(manager.Unmount(), EFIntegrityException);
  EXPECT_EQ(container.RawBlock(0)[SuperblockFormat::kMountedOffset], 1) << "the next mount replays";
}

// The same failure is thrown by BeginTransaction and again by Unmount. Since the flag stays set
// and the journal still holds the complete group, a mount on a container that takes writes again
// brings the four blocks from 'a' to 'b'.
TEST_F(JournalFailureTest, AWriterFailureReachesTheNextCallerAndUnmountLeavesTheFlagSet) {
  TBlockManager& manager = failing_->Manager();
  EXPECT_THROW(manager.BeginTransaction(), TBlock::WriteErr);
  EXPECT_THROW(manager.Unmount(), TBlock::WriteErr);
  EXPECT_EQ(container_->RawBlock(0)[SuperblockFormat::kMountedOffset], 1);
  EXPECT_EQ(Testing::DecryptedBlock(*container_, metadata_)[0], 'a') << "the home block never got the new version";

  container_->FailWrite = nullptr;
  TTestVolume volume(*container_);
  EXPECT_TRUE(volume.Mount().Replayed);
  EXPECT_EQ(Versions(volume.Manager(), metadata_), "bbbb");
  volume.Unmount();
}

TEST_F(JournalFailureTest, AfterAReplayTheBitmapsAndFreeCountsShowTheReplayedState) {
  failing_->Abandon();
  container_->FailWrite = nullptr;
  TTestVolume volume(*container_);
  ASSERT_TRUE(volume.Mount().Replayed);
  TBlockManager& manager = volume.Manager();
  // The replay has to restore more than the metadata: the free count and the bitmap must both
  // agree with the allocation that the crashed session committed.
  EXPECT_EQ(manager.Superblock().FreeBlocks(), freeAfter_);
  for (uint64_t block = allocated_; block < allocated_ + 3; ++block) {
    EXPECT_TRUE(manager.GetBlockBitmap()->TestBit(block)) << block;
  }
  manager.BeginTransaction();
  TStream next = Hold(manager, manager.AllocStream(1, 0));
  // Only a lower bound is checked, as the test does not depend on which free block the allocator
  // prefers.
  EXPECT_GE(next->FirstBlock, allocated_ + 3) << "the replayed allocation is not handed out again";
  manager.Commit();
  volume.Unmount();
}

// Two crashes in a row. The first mount replays version b, then commits c and brings it home; the
// second must not find the group with b and lay it over c. Whether the second mount replays
// anything is left open, because the result has to be "cccc" either way.
TEST_F(JournalFailureTest, AReplayedGroupIsNeverLaidAgainOverNewerMetadata) {
  failing_->Abandon();
  container_->FailWrite = nullptr;
  {
    TTestVolume volume(*container_);
    ASSERT_TRUE(volume.Mount().Replayed);
    volume.Manager().BeginTransaction();
    WriteVersion(volume.Manager(), metadata_, 'c', 0, kMetadataBlocks);
    volume.Manager().Commit();
    volume.Manager().Journal().WaitUntilWritten();
  }  // crash: the newer version is home, the container still marked mounted
  TTestVolume volume(*container_);
  volume.Mount();
  EXPECT_EQ(Versions(volume.Manager(), metadata_), "cccc");
  volume.Unmount();
}

TEST_F(JournalFailureTest, GroupIdsGoOnFromTheHighestIdTheReplayFound) {
  // The crashed session ran on a machine whose clock was far ahead of this one's.
  constexpr uint64_t kFutureId = uint64_t{1} << 62;
  // The first record lies one page behind the header, which with blocks of 4096 bytes is the
  // journal's second block.
  const uint64_t recordBlock = failing_->Manager().Superblock().JournalStart() + 4096 / kBlockSize;
  std::vector<uint8_t> record = Testing::DecryptedBlock(*container_, recordBlock);
  // Still rsJournaled and not rsWritten: the group never got home, so the replay will take it up
  // and meet the changed id.
  ASSERT_EQ(DecodeRecord(std::span<const uint8_t, kRecordSize>(record.data(), kRecordSize)).State,
            static_cast<uint32_t>(rsJournaled));
  // Only the id changes, to 2^62; the magics, the count and the state stay, so the record still
  // passes as complete. The block is stored encrypted again, as the mount will decrypt it.
  StoreLittleEndian<uint64_t>(record.data() + kRecordIdOffset, kFutureId);
  Testing::StoreEncrypted(*container_, recordBlock, record);
  failing_->Abandon();
  container_->FailWrite = nullptr;

  TTestVolume volume(*container_);
  ASSERT_TRUE(volume.Mount().Replayed);
  volume.Manager().BeginTransaction();
  WriteVersion(volume.Manager(), metadata_, 'c', 0, 1);
  volume.Manager().Commit();
  // A session that took its ids from its own clock alone would fall below the replayed one, and
  // ids would no longer rise from group to group.
  EXPECT_GT(RecordAt(volume.Manager(), 4096).Id, kFutureId);
  volume.Unmount();
}

TEST_F(JournalFailureTest, AJournalWithoutAValidHeaderEndsRecoveryButNotTheMount) {
  const uint64_t journal = failing_->Manager().Superblock().JournalStart();
  failing_->Abandon();
  container_->FailWrite = nullptr;
  // The zeros go onto the container raw, without encryption, and cover the whole header page. The
  // record and entries behind it stay intact, so it is the header alone that keeps the group from
  // being replayed.
  container_->OverwriteRaw(journal * kBlockSize, std::vector<uint8_t>(kBlockSize, 0));

  TTestVolume volume(*container_);
  const Testing::TMountResult mounted = volume.Mount();
  // The two results are separate: recovery was tried and failed, yet the volume is usable. It
  // shows version a, the last one that reached the home blocks.
  EXPECT_TRUE(mounted.RecoverFailed);
  EXPECT_FALSE(mounted.Replayed);
  EXPECT_EQ(Versions(volume.Manager(), metadata_), "aaaa") << "the journal's group was not replayed";
  volume.Manager().BeginTransaction();
  WriteVersion(volume.Manager(), metadata_, 'c', 0, kMetadataBlocks);
  volume.Manager().Commit();
  volume.Unmount();

  TTestVolume again(*container_);
  EXPECT_FALSE(again.Mount().RecoverFailed) << "the journal was laid down afresh";
  EXPECT_EQ(Versions(again.Manager(), metadata_), "cccc");
  again.Unmount();
}

}  // namespace
}  // namespace EFS
