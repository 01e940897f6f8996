/*
 * Fixes the byte layout of folder data: a four-byte count followed by records of fixed size, each
 * holding an in-use flag, a name and a 64-bit number. Exact offsets and bytes are checked besides
 * round trips, since encoder and decoder could change together unnoticed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/directory_format.h"

using namespace EFS::DirectoryFormat;

namespace {

std::array<uint8_t, kRecordSize> Encode(const DirRecord& record) {
  std::array<uint8_t, kRecordSize> bytes;
  // The filler makes bytes the encoder skips visible as 0xAA, so the padding test cannot pass on
  // memory that was zero already.
  bytes.fill(0xAA);
  EncodeRecord(record, bytes);
  return bytes;
}

TEST(DirectoryFormat, RecordOffsetsFollowTheFourByteCount) {
  // Record i starts at 4 + 520 * i, so record 3 is at 1564. An empty folder's 1044 bytes are the
  // count and two records.
  EXPECT_EQ(RecordOffset(0), 4u);
  EXPECT_EQ(RecordOffset(1), 524u);
  EXPECT_EQ(kEmptyFolderSize, 1044u);
  EXPECT_EQ(RecordOffset(3), 1564u);
}

TEST(DirectoryFormat, RecordBytesAreLaidOutLittleEndian) {
  const auto bytes = Encode({true, u"Ab\u00e9", 0x0102030405060708ULL});
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 3);
  const uint8_t name[] = {'A', 0, 'b', 0, 0xE9, 0};
  for (size_t i = 0; i < sizeof name; ++i) EXPECT_EQ(bytes[2 + i], name[i]) << i;
  for (size_t i = 2 + sizeof name; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << "name padding at " << i;
  // The number's lowest byte, 8, comes first at offset 512, so byte i holds 8 - i.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[512 + i], 8 - i) << i;
}

TEST(DirectoryFormat, RecordsRoundTrip) {
  // 255 units fill the name field exactly: 510 bytes from offset 2 up to 512.
  const WideString longest(255, u'\xD800');  // units are stored as they are, surrogates included
  const DirRecord cases[] = {
      {true, u".", 42},
      {true, u"..", 1},
      {false, u"gone", 7},
      {true, longest, UINT64_MAX},
  };
  for (const DirRecord& record : cases) {
    const auto bytes = Encode(record);
    EXPECT_EQ(DecodeRecord(bytes), record) << record.name.size();
  }
}

TEST(DirectoryFormat, DecodeReadsOnlyNameLengthUnitsAndTreatsOnlyOneAsInUse) {
  std::array<uint8_t, kRecordSize> bytes{};
  bytes[0] = 2;  // neither 1 nor 0
  bytes[1] = 1;
  bytes[2] = 'x';
  bytes[4] = 'y';  // behind the stored length: old bytes of an earlier name
  const DirRecord record = DecodeRecord(bytes);
  EXPECT_FALSE(record.inUse);
  EXPECT_EQ(record.name, u"x");
}

TEST(DirectoryFormat, StorableNames) {
  struct Case {
    // The explicit length 3 keeps the zero unit inside the name; without it the literal would end
    // at "a" and be storable.
    WideString name;
    bool storable;
  } const cases[] = {
      {u"a", true}, {WideString(255, u'n'), true},   {WideString(256, u'n'), false},
      {u"", false}, {WideString(u"a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStorableName(c.name), c.storable) << c.name.size();
}

TEST(DirectoryFormat, CountRoundTrips) {
  std::array<uint8_t, kCountSize> bytes{};
  EncodeCount(0x01020304, bytes);
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{4, 3, 2, 1}));
  EXPECT_EQ(DecodeCount(bytes), 0x01020304u);
}

}  // namespace
