/*
 * Pins the byte format of the XDR writer and reader against hex strings spelled out by hand, then
 * checks what happens when the data ends early. Values go through TXDRWriter into a memory stream,
 * or through PackStrings into an image, and come back through TXDRReader or UnpackStrings. A lone
 * integer or string that is cut raises EReadError, while a cut list gives back its complete pairs
 * without an error. The last test sends a list to a device that takes no bytes and expects
 * EWriteError.
 */
#include "keystore/xdr.h"

#include <botan/hex.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "keystore/file_stream.h"
#include "keystore/memory_stream.h"
#include "keystore/stream_errors.h"
#include "platform/raii.h"

namespace {

using Xdr::TStringList;
using Xdr::TXDRReader;
using Xdr::TXDRWriter;

std::string Hex(const SecureBytes& bytes) { return Botan::hex_encode(bytes, false); }

std::string Text(const SecureBytes& bytes) { return {bytes.begin(), bytes.end()}; }

SecureBytes FromHex(const std::string& hex) { return Botan::hex_decode_locked(hex); }

std::string StringHex(const std::string& text) {
  TMemoryStream stream;
  TXDRWriter(stream).WriteString(AsBytes(text));
  return Hex(stream.Bytes());
}

TEST(Xdr, WritesIntegersBigEndianAndStringsPaddedToFourBytes) {
  TMemoryStream stream;
  TXDRWriter(stream).WriteInt(0x01020304);
  EXPECT_EQ(Hex(stream.Bytes()), "01020304");

  // The count holds the text's own length and leaves out the padding: "abcde" gives 5, its five
  // bytes and three zeros to reach eight, while "abcd" already ends on a boundary and gets none.
  const struct {
    std::string text;
    std::string hex;
  } cases[] = {
      {"abc", "0000000361626300"},
      {"", "00000000"},
      {"abcd", "0000000461626364"},
      {"abcde", "000000056162636465000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringHex(c.text), c.hex) << c.text;
}

TEST(Xdr, ListsAreACountFollowedByNameAndValueStrings) {
  TStringList list;
  list.Add("0", ToSecureBytes("x"));
  list.Add("1", ToSecureBytes("yz"));
  const SecureBytes image = Xdr::PackStrings(list);
  EXPECT_EQ(Hex(image),
            "00000002"
            "0000000130000000"
            "0000000178000000"
            "0000000131000000"
            "0000000279"
            "7a0000");

  TStringList read;
  Xdr::UnpackStrings(image, read);
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(read[0].Name, "0");
  EXPECT_EQ(Text(read[0].Value), "x");
  EXPECT_EQ(read[1].Name, "1");
  EXPECT_EQ(Text(read[1].Value), "yz");
}

TEST(Xdr, ValuesKeepEveryByteAndReadingAppendsToTheList) {
  // The length is given because the text holds a zero byte; without it the string would end after
  // "a=b".
  const std::string value("a=b\0c\xff", 6);
  TStringList list;
  list.Add("key", ToSecureBytes(value));
  list.Add("empty", SecureBytes());

  TStringList read;
  read.Add("before", ToSecureBytes("kept"));
  Xdr::UnpackStrings(Xdr::PackStrings(list), read);
  ASSERT_EQ(read.Count(), 3u);
  EXPECT_EQ(Text(read[0].Value), "kept");
  EXPECT_EQ(Text(*read.Find("key")), value);
  EXPECT_TRUE(read.Find("empty")->empty());
}

TEST(Xdr, CutIntegersAndStringsRaiseTheReadError) {
  TMemoryStream cutInteger(FromHex("000000"));
  EXPECT_THROW(TXDRReader(cutInteger).ReadInt(), EReadError);

  const std::string cases[] = {
      "00000005616263",    // a string shorter than its count
      "00000003616263",    // a string whose padding is missing
      "fffffffd",          // a count that wraps to zero when padded in 32 bits
      "ffffffff00000000",  // the largest count, far past the end
  };
  for (const auto& hex : cases) {
    TMemoryStream stream(FromHex(hex));
    EXPECT_THROW(TXDRReader(stream).ReadString(), EReadError) << hex;
  }
}

TEST(Xdr, ACutListKeepsItsCompletePairs) {
  TStringList list;
  list.Add("0", ToSecureBytes("x"));
  list.Add("1", ToSecureBytes("yz"));
  const SecureBytes image = Xdr::PackStrings(list);

  // The whole image is 36 bytes: 4 for the count and 16 for each pair, as every name and value
  // here takes a 4-byte count and 4 padded bytes. Keeping 35 loses just one zero of padding, yet
  // the second pair is dropped whole.
  const struct {
    size_t keep;
    size_t pairs;
  } cases[] = {
      {image.size(), 2},
      {image.size() - 1, 1},  // cut inside the second pair's value
      {4 + 16 + 4, 1},        // cut after the second pair's name count
      {4 + 16, 1},            // cut right after the first pair
      {4 + 8, 0},             // cut inside the first pair
      {2, 0},                 // cut inside the count
  };
  for (const auto& c : cases) {
    TStringList read;
    Xdr::UnpackStrings(std::span(image).first(c.keep), read);
    EXPECT_EQ(read.Count(), c.pairs) << "kept " << c.keep;
  }

  // A count larger than the pairs that follow ends at the end of the data.
  SecureBytes overstated = image;
  // Byte 3 is the lowest byte of the big-endian count, so the list now claims nine pairs where two
  // follow.
  overstated[3] = 9;
  TStringList read;
  Xdr::UnpackStrings(overstated, read);
  EXPECT_EQ(read.Count(), 2u);
}

TEST(Xdr, AFileThatCannotTakeTheBytesRaisesTheWriteError) {
  // /dev/full can be opened for writing, but each write to it fails with ENOSPC.
  TSysHandleRAII full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.Handle(), 0);
  TFileStream stream(full.Handle());
  TStringList list;
  list.Add("0", ToSecureBytes("x"));
  EXPECT_THROW(TXDRWriter(stream).WriteStrings(list), EWriteError);
}

}  // namespace
