// The audit log's header and records byte for byte, and where the ring puts each record.
#include <gtest/gtest.h>

#include <cstring>

#include "fileman/audit_log_codec.h"
#include "fileman/audit_log_ring.h"

namespace {

using namespace AuditLogFormat;

// Checks the audit log's byte layout and the arithmetic that places records in its ring, without
// opening a file. The codec tests encode a header or a sample record and pick the bytes apart with
// this separate little-endian reader, so a mistake shared by encoder and decoder still shows. The
// ring tests feed the header from each placement into the next one, as a growing log would. The
// header takes 24 bytes and a record 1088, so the slot with index n starts at 24 + n * 1088.
uint64_t Le(const uint8_t* bytes, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// Stops at the first unit whose two bytes are both zero, or at the field's end if it is full.
// Testing one byte would not do, since plain letters have a zero high byte. The view points into
// storage and is good only until the next call with the same string.
std::u16string_view FieldText(const uint8_t* bytes, size_t units, std::u16string& storage) {
  storage.clear();
  for (size_t i = 0; i < units && (bytes[2 * i] | bytes[2 * i + 1]); ++i)
    storage += static_cast<char16_t>(Le(bytes + 2 * i, 2));
  return storage;
}

// The values are chosen to expose encoding mistakes: a negative time, an accented letter that
// takes one unit and an emoji that takes two. The copies write no terminator, so the zeros behind
// the text come from elsewhere.
TLogEntry SampleEntry() {
  TLogEntry entry;
  entry.FirstSignature = kEntryFirstSignature;
  entry.Time = -2;
  entry.Level = 3;
  entry.Operation = loRestore;
  const std::u16string source = u"/Private/r\u00e9sum\u00e9.txt";
  const std::u16string destination = u"/disk/\U0001F600";
  std::copy(source.begin(), source.end(), entry.Source.begin());
  std::copy(destination.begin(), destination.end(), entry.Destination.begin());
  const std::u16string address = u"192.168.10.200";
  std::copy(address.begin(), address.end(), entry.IPAddress.begin());
  entry.SecondSignature = kEntrySecondSignature;
  return entry;
}

TEST(AuditLogCodecTest, HeaderFieldsAtTheirOffsets) {
  TLogHeader header;
  // Eight different bytes, so a swapped or shifted byte changes the value read back.
  header.HighWaterMark = 0x1122334455667788ULL;
  header.NextPosition = 1112;
  const TLogHeaderBytes bytes = EncodeLogHeader(header);
  EXPECT_EQ(Le(bytes.data() + 0, 8), 0x1122334455667788ULL);
  EXPECT_EQ(bytes[0], 0x88);  // little-endian
  EXPECT_EQ(Le(bytes.data() + 8, 8), 1112u);
  EXPECT_EQ(Le(bytes.data() + 16, 4), 0x0034B1EBu);
  EXPECT_EQ(Le(bytes.data() + 20, 4), 0u);
  EXPECT_EQ(DecodeLogHeader(bytes), header);
}

// In an empty log both positions point just behind the 24-byte header, where the first record
// goes.
TEST(AuditLogCodecTest, EmptyHeaderReads24And24) {
  const TLogHeaderBytes bytes = EncodeLogHeader(TLogHeader{});
  const uint8_t expected[24] = {24, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0xEB, 0xB1, 0x34, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}

TEST(AuditLogCodecTest, RecordFieldsAtTheirOffsets) {
  const TLogEntryBytes bytes = EncodeLogEntry(SampleEntry());
  std::u16string text;
  EXPECT_EQ(Le(bytes.data() + 0, 4), 0x0016391Cu);
  // The time of -2 is stored as 32-bit two's complement.
  EXPECT_EQ(Le(bytes.data() + 4, 4), 0xFFFFFFFEu);
  EXPECT_EQ(bytes[8], 3);
  // The operation is stored as a number, so loRestore has to stay 15 for existing logs to keep
  // their meaning.
  EXPECT_EQ(bytes[9], 15);
  EXPECT_EQ(FieldText(bytes.data() + 10, 260, text), u"/Private/r\u00e9sum\u00e9.txt");
  // Each path field holds 260 units of two bytes: 10 + 520 = 530, and 530 + 520 = 1050 for the
  // address. Its 32 bytes end at 1082, two zero bytes follow, and the last signature closes the
  // record at 1088.
  EXPECT_EQ(FieldText(bytes.data() + 530, 260, text), u"/disk/\U0001F600");
  EXPECT_EQ(FieldText(bytes.data() + 1050, 16, text), u"192.168.10.200");
  EXPECT_EQ(Le(bytes.data() + 1082, 2), 0u);
  EXPECT_EQ(Le(bytes.data() + 1084, 4), 0x001E6A30u);
  // Text fields are zero-filled behind their text.
  EXPECT_EQ(Le(bytes.data() + 10 + 2 * 20, 2), 0u);
  // The source field's last unit: 10 + 2 * 259 = 528, directly before the destination at 530.
  EXPECT_EQ(Le(bytes.data() + 528, 2), 0u);
}

TEST(AuditLogCodecTest, RecordsReadBackAsWritten) {
  const TLogEntry entry = SampleEntry();
  EXPECT_EQ(DecodeLogEntry(EncodeLogEntry(entry)), entry);
}

TEST(AuditLogCodecTest, RecordIsGoodOnlyWithBothSignatures) {
  TLogEntry entry = SampleEntry();
  EXPECT_TRUE(HasValidSignatures(entry));
  entry.SecondSignature = 0;
  EXPECT_FALSE(HasValidSignatures(entry));
  entry = SampleEntry();
  // A known signature in the wrong place must fail too; the two are not interchangeable.
  entry.FirstSignature = kEntrySecondSignature;
  EXPECT_FALSE(HasValidSignatures(entry));
}

// Places count records into a new log of the standard size; gives the last placement.
TLogPlacement PlaceRecords(uint64_t count, TLogHeader& header) {
  TLogPlacement placement{0, header};
  for (uint64_t i = 0; i < count; ++i) {
    // The caller's header moves on with each record, so a later call continues where this one
    // stopped.
    placement = PlaceLogRecord(header, kFileSize);
    header = placement.Header;
  }
  return placement;
}

TEST(AuditLogRingTest, FirstRecordLandsBehindTheHeader) {
  TLogHeader header;
  const TLogPlacement first = PlaceRecords(1, header);
  EXPECT_EQ(first.Offset, 24u);
  EXPECT_EQ(header.HighWaterMark, 1112u);
  EXPECT_EQ(header.NextPosition, 1112u);
}

TEST(AuditLogRingTest, The4818thRecordEndsAt5242008) {
  EXPECT_EQ(LogCapacity(kFileSize), 4818u);
  TLogHeader header;
  const TLogPlacement last = PlaceRecords(4818, header);
  // The last slot starts at 24 + 4817 * 1088 = 5240920 and ends at 5242008.
  EXPECT_EQ(last.Offset, 24u + 4817u * 1088u);
  EXPECT_EQ(last.Offset + kEntrySize, 5242008u);
  EXPECT_EQ(header.HighWaterMark, 5242008u);
  EXPECT_EQ(header.NextPosition, 5242008u);
}

TEST(AuditLogRingTest, The4819thRecordWrapsToTheOldest) {
  TLogHeader header;
  const TLogPlacement wrapped = PlaceRecords(4819, header);
  EXPECT_EQ(wrapped.Offset, 24u);
  EXPECT_EQ(header.HighWaterMark, 5242008u);
  // After the wrap the next position lies below the mark. That difference is how the header tells
  // a wrapped log from one still growing.
  EXPECT_EQ(header.NextPosition, 1112u);

  // From then on each record replaces the next oldest, and the mark stays.
  const TLogPlacement next = PlaceRecords(1, header);
  EXPECT_EQ(next.Offset, 1112u);
  EXPECT_EQ(header.HighWaterMark, 5242008u);
  EXPECT_EQ(header.NextPosition, 2200u);
}

TEST(AuditLogRingTest, EveryPlacementStaysOnASlotInsideTheFile) {
  TLogHeader header;
  // 9641 placements: two full rounds and five records into the third, so the wrap is crossed
  // twice.
  for (int i = 0; i < 2 * 4818 + 5; ++i) {
    const TLogPlacement placement = PlaceLogRecord(header, kFileSize);
    ASSERT_GE(placement.Offset, 24u);
    ASSERT_EQ((placement.Offset - 24) % 1088, 0u);
    ASSERT_LE(placement.Offset + 1088, 5242008u);
    header = placement.Header;
    ASSERT_TRUE(IsUsableLogHeader(header, kFileSize)) << i;
  }
}

TEST(AuditLogRingTest, ResetPositionIsWrittenOnNext) {
  TLogHeader header;
  PlaceRecords(30, header);
  // Moves both positions back from slot 30 to slot 10, at 10904. Because they are equal, the log
  // counts as growing again, and the next record lifts the mark to 11992.
  header.HighWaterMark = header.NextPosition = 24 + 10 * 1088;
  const TLogPlacement placement = PlaceRecords(1, header);
  EXPECT_EQ(placement.Offset, 24u + 10 * 1088);
  EXPECT_EQ(header.HighWaterMark, 24u + 11 * 1088);
}

TEST(AuditLogRingTest, CapacityFollowsTheWrapRule) {
  // A size below the header's 24 bytes must give zero, not a huge number from unsigned
  // subtraction.
  EXPECT_EQ(LogCapacity(0), 0u);
  EXPECT_EQ(LogCapacity(24 + 1088), 0u);  // a record ending at the file's end wraps
  EXPECT_EQ(LogCapacity(24 + 1088 + 1), 1u);
  // The second record would end at 2200, exactly the file's size, so only one fits.
  EXPECT_EQ(LogCapacity(24 + 2 * 1088), 1u);
}

TEST(AuditLogRingTest, HeadersThatWouldMisplaceRecordsAreUnusable) {
  const uint64_t end = 5242008;
  struct Case {
    uint64_t highWater;
    uint64_t next;
    uint32_t signature;
    bool usable;
  };
  // The usable cases have both positions on slot boundaries and the next one not above the mark.
  // In the last case the mark is so large that adding a record's 1088 bytes wraps around to 1080,
  // so a bounds check made by plain addition would let it through.
  const Case cases[] = {
      {24, 24, kHeaderSignature, true},
      {1112, 1112, kHeaderSignature, true},
      {end, 1112, kHeaderSignature, true},  // wrapped
      {end, end, kHeaderSignature, true},
      {24, 24, 0, false},                          // signature
      {1112, 1112, 0x0034B1EC, false},             // signature
      {0, 0, kHeaderSignature, false},             // over the header
      {1112, 8, kHeaderSignature, false},          // over the header
      {1113, 1113, kHeaderSignature, false},       // off a record boundary
      {2200, 1000, kHeaderSignature, false},       // off a record boundary
      {1112, 2200, kHeaderSignature, false},       // next beyond the used area
      {end + 1088, end, kHeaderSignature, false},  // beyond the last slot
      {~0ULL - 7, 24, kHeaderSignature, false},
  };
  for (const Case& c : cases) {
    TLogHeader header;
    header.HighWaterMark = c.highWater;
    header.NextPosition = c.next;
    header.Signature = c.signature;
    EXPECT_EQ(IsUsableLogHeader(header, kFileSize), c.usable) << c.highWater << "/" << c.next;
  }
}

}  // namespace
