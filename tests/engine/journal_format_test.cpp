/*
 * Pins the journal's on-disk numbers: where a position is aligned to, how many pages a group
 * takes, and at which byte each header and record field lies. The encoders are checked against raw
 * bytes assembled independently of the decoders, then the decoders read the same bytes back, so a
 * mistake made alike in both directions still shows.
 */
#include "engine/journal_format.h"

#include <gtest/gtest.h>

#include <array>

namespace EFS {
namespace {

using namespace JournalFormat;

// Assembles the value least significant byte first, so the test does not rely on the engine's own
// little-endian helpers. Width may be at most 8.
uint64_t FieldAt(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// A position already on a boundary moves on too: 4096 gives 8192, not 4096.
TEST(JournalFormatTest, AlignAlwaysMovesToTheNextBoundary) {
  const std::pair<uint64_t, uint64_t> cases[] = {
      {0, 4096}, {24, 4096}, {4095, 4096}, {4096, 8192}, {4120, 8192}, {12296, 16384},
  };
  for (const auto& [position, aligned] : cases) EXPECT_EQ(Align(position), aligned) << position;
}

// An entry is 4104 bytes, 8 more than a page. So 512 entries fill exactly 513 pages, 514 with the
// record page, while 1021 spill into a third extra page and need 1024.
TEST(JournalFormatTest, AGroupNeedsItsRecordPageAndThePagesOfItsEntries) {
  const std::pair<uint64_t, uint64_t> cases[] = {
      {1, 3}, {100, 102}, {511, 513}, {512, 514}, {1020, 1023}, {1021, 1024},
  };
  for (const auto& [entries, pages] : cases) EXPECT_EQ(PagesFor(entries, 4096), pages) << entries;
  EXPECT_EQ(EntrySize(4096), 4104u);
}

TEST(JournalFormatTest, HeaderFieldsLieAtTheirOffsets) {
  std::array<uint8_t, kHeaderSize> bytes;
  // The filler shows that the zero at offset 8 is written by EncodeHeader and not left over from
  // the buffer.
  bytes.fill(0xEE);
  EncodeHeader(TJournalHeader{kHeaderMagic, 12296}, bytes);
  EXPECT_EQ(FieldAt(bytes, 0, 4), 0x1354D822u);
  EXPECT_EQ(FieldAt(bytes, 4, 4), 3u);
  EXPECT_EQ(FieldAt(bytes, 8, 8), 0u);
  EXPECT_EQ(FieldAt(bytes, 16, 8), 12296u);
  const TJournalHeader header = DecodeHeader(bytes);
  EXPECT_EQ(header.Magic, kHeaderMagic);
  EXPECT_EQ(header.End, 12296u);
}

TEST(JournalFormatTest, RecordFieldsLieAtTheirOffsets) {
  std::array<uint8_t, kRecordSize> bytes{};
  // Every byte of the id differs, so a swapped or shifted byte cannot go unnoticed.
  const TRecordHeader written{0x0123456789ABCDEFull, kRecordMagic, 7, kCompletionMagic, rsWritten};
  EncodeRecord(written, bytes);
  EXPECT_EQ(FieldAt(bytes, 0, 8), 0x0123456789ABCDEFull);
  EXPECT_EQ(FieldAt(bytes, 8, 4), 0x34FEA06Du);
  EXPECT_EQ(FieldAt(bytes, 12, 4), 7u);
  EXPECT_EQ(FieldAt(bytes, 16, 4), 0x1AD2A706u);
  EXPECT_EQ(FieldAt(bytes, 20, 4), 2u);
  const TRecordHeader read = DecodeRecord(bytes);
  EXPECT_EQ(read.Id, written.Id);
  EXPECT_EQ(read.Count, 7u);
  EXPECT_EQ(read.State, static_cast<uint32_t>(rsWritten));
  EXPECT_TRUE(read.IsComplete());
}

TEST(JournalFormatTest, ARecordIsCompleteOnlyWithBothMagics) {
  EXPECT_FALSE((TRecordHeader{1, kRecordMagic, 1, 0, rsJournaled}.IsComplete()));
  EXPECT_FALSE((TRecordHeader{1, 0, 1, kCompletionMagic, rsJournaled}.IsComplete()));
  EXPECT_TRUE((TRecordHeader{1, kRecordMagic, 1, kCompletionMagic, rsJournaled}.IsComplete()));
}

}  // namespace
}  // namespace EFS
