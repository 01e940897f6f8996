/*
 * Checks the byte layout of inode headers, extent records, extent blocks and index entries against
 * offsets and values written out by hand. The expected header comes from a small little-endian
 * writer in this file, so an encoder and a decoder that share the same mistake still fail. Where
 * untouched or leftover bytes matter, the buffer is first filled with a non-zero pattern that
 * would show through.
 */
#include "engine/inode_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace EFS::InodeFormat;

namespace {

// Writes value little-endian at a literal offset, independently of the code under test.
void PutLE(std::vector<uint8_t>& buffer, size_t offset, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) buffer[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Apart from the reserved field, no byte value occurs twice, so a field that is swapped, shifted
// or byte-reversed changes the encoded result.
InodeHeader SampleHeader() {
  InodeHeader h;
  h.number = 0x0102030405060708ULL;
  h.parent = 0x1112131415161718ULL;
  h.reserved = 0;
  h.size = 0x2122232425262728ULL;
  h.creationTime = 0x31323334;
  h.modificationTime = 0x41424344;
  h.accessTime = 0x51525354;
  h.attributes = 0x6162;
  h.extentCount = 0x71727374;
  h.extensionBlockCount = 0x8182;
  h.indexBlock = 0x9192939495969798ULL;
  return h;
}

// The first four bytes belong to no field of SampleHeader, so EncodeHeader has to supply them
// itself. Bytes 20 to 27, between parent and size, stay zero to match reserved = 0.
std::vector<uint8_t> SampleHeaderBytes() {
  std::vector<uint8_t> bytes(64, 0);
  PutLE(bytes, 0, 0x36B7C1BA, 4);
  PutLE(bytes, 4, 0x0102030405060708ULL, 8);
  PutLE(bytes, 12, 0x1112131415161718ULL, 8);
  PutLE(bytes, 28, 0x2122232425262728ULL, 8);
  PutLE(bytes, 36, 0x31323334, 4);
  PutLE(bytes, 40, 0x41424344, 4);
  PutLE(bytes, 44, 0x51525354, 4);
  PutLE(bytes, 48, 0x6162, 2);
  PutLE(bytes, 50, 0x71727374, 4);
  PutLE(bytes, 54, 0x8182, 2);
  PutLE(bytes, 56, 0x9192939495969798ULL, 8);
  return bytes;
}

}  // namespace

// The sizes follow from one another: 64 header bytes + 200 direct extents * 10 bytes = 2064, a
// 2-byte count + 400 records * 10 = 4002, and 200 + 512 * 400 = 205000 extents.
TEST(InodeFormat, SizesFitOneBlockAndGiveTheExtentLimit) {
  EXPECT_EQ(kHeaderSize, 64u);
  EXPECT_EQ(kRecordSize, 2064u);
  EXPECT_EQ(kExtentBlockBytes, 4002u);
  EXPECT_EQ(kMaxExtensionBlocks * kIndexEntrySize, 4096u);
  EXPECT_EQ(kMaxExtents, 205000u);
}

TEST(InodeFormat, HeaderPutsEveryFieldAtItsOffset) {
  std::array<uint8_t, kHeaderSize> encoded;
  encoded.fill(0xEE);
  EncodeHeader(SampleHeader(), encoded);
  const std::vector<uint8_t> expected = SampleHeaderBytes();
  EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), expected);

  std::array<uint8_t, kHeaderSize> raw;
  std::memcpy(raw.data(), expected.data(), raw.size());
  InodeHeader decoded = DecodeHeader(raw);
  EXPECT_EQ(decoded, SampleHeader());
}

TEST(InodeFormat, ExtentRecordIsFirstBlockThenCount) {
  std::array<uint8_t, kExtentRecordSize> raw;
  EncodeExtentRecord({0x0A0B0C0D0E0F1011ULL, 0xFFFE}, raw);
  const std::array<uint8_t, kExtentRecordSize> expected = {0x11, 0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0xFE, 0xFF};
  EXPECT_EQ(raw, expected);
  EXPECT_EQ(DecodeExtentRecord(raw), (ExtentRecord{0x0A0B0C0D0E0F1011ULL, 0xFFFE}));
}

TEST(InodeFormat, DirectExtentAreaHoldsTheFirst200AndZerosTheRest) {
  std::vector<ExtentRecord> extents;
  for (uint64_t i = 0; i < 250; ++i) extents.push_back({1000 + i, static_cast<uint16_t>(i + 1)});

  // The counts cover an empty list, a partly filled area, a full one, and a list that is too long:
  // of 250 extents only the first 200 may be written.
  for (size_t count : {size_t{0}, size_t{3}, size_t{200}, size_t{250}}) {
    SCOPED_TRACE(count);
    std::array<uint8_t, kDirectExtentBytes> area;
    area.fill(0xCC);
    EncodeDirectExtents(std::span(extents).first(count), area);
    const size_t stored = std::min<size_t>(count, 200);
    for (size_t i = 0; i < 200; ++i) {
      // Each entry is decoded twice, once at the literal offset i * 10 and once through
      // DecodeDirectExtent, so the offset computed by the accessor is tested as well.
      EXPECT_EQ(DecodeExtentRecord(std::span(area).subspan(i * 10).first<10>()),
                i < stored ? extents[i] : ExtentRecord{})
          << "entry " << i;
      EXPECT_EQ(DecodeDirectExtent(area, i), i < stored ? extents[i] : ExtentRecord{});
    }
  }
}

TEST(InodeFormat, ExtentBlockIsCountThenRecords) {
  std::vector<ExtentRecord> extents;
  for (uint64_t i = 0; i < 400; ++i) extents.push_back({i * 7 + 3, static_cast<uint16_t>(i)});
  std::vector<uint8_t> block(4096, 0xCC);
  const auto encoded = std::span(block).first<kExtentBlockBytes>();

  // One record takes 2 count bytes + 10 record bytes, so the encoder reports 12 and byte 12 is the
  // first it must not touch.
  EXPECT_EQ(EncodeExtentBlock(std::span(extents).first(1), block), 12u);
  EXPECT_EQ(DecodeExtentBlockCount(encoded), 1u);
  EXPECT_EQ(block[12], 0xCC) << "bytes behind the records are left alone";

  EXPECT_EQ(EncodeExtentBlock(extents, block), 4002u);
  EXPECT_EQ(block[0], 0x90);  // 400
  EXPECT_EQ(block[1], 0x01);
  EXPECT_EQ(DecodeExtentBlockCount(encoded), 400u);
  for (size_t i = 0; i < 400; ++i) {
    ASSERT_EQ(DecodeExtentRecord(std::span(block).subspan(2 + i * 10).first<10>()), extents[i]);
    ASSERT_EQ(DecodeExtentBlockRecord(encoded, i), extents[i]);
  }
}

TEST(InodeFormat, IndexEntryIsAnEightByteBlockNumber) {
  std::array<uint8_t, kIndexEntrySize> raw;
  EncodeIndexEntry(0x8877665544332211ULL, raw);
  EXPECT_EQ(raw[0], 0x11);
  EXPECT_EQ(raw[7], 0x88);
  EXPECT_EQ(DecodeIndexEntry(raw), 0x8877665544332211ULL);
}

// The first 200 extents sit in the record itself; the rest are divided by 400 and rounded up. So
// 600 leaves 400 and needs one block, 601 leaves 401 and needs two, and 204601 leaves 204401 and
// needs all 512.
TEST(InodeFormat, ExtensionBlocksNeededByExtentCount) {
  const struct {
    size_t extents;
    size_t blocks;
  } cases[] = {{0, 0},   {1, 0},    {200, 0},      {201, 1},      {600, 1},
               {601, 2}, {1000, 2}, {204600, 511}, {204601, 512}, {205000, 512}};
  for (const auto& c : cases) EXPECT_EQ(ExtensionBlocksFor(c.extents), c.blocks) << c.extents << " extents";
}
