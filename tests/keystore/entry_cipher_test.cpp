/*
 * Fixes the stored form of key file entries with known bytes, so that a change which would make
 * existing files unreadable fails here. SealLevelEntry packs the user name and the two secrets
 * into pairs and encrypts them under a passphrase. OpenEntry reverses this and returns the pairs
 * only if the stored user name matches. The last test covers the byte search ContainsBytes on its
 * own.
 */
#include "keystore/entry_cipher.h"

#include <botan/hex.h>
#include <gtest/gtest.h>

#include <string>

#include "keystore/key_entry.h"
#include "keystore/xdr.h"

namespace {

// The false asks Botan for lower-case digits, as in the expected strings.
std::string Hex(std::span<const uint8_t> bytes) { return Botan::hex_encode(bytes.data(), bytes.size(), false); }

const SecureBytes kPublic = ToSecureBytes("publicpw");
const SecureBytes kBob = ToSecureBytes("bob");
const SecureBytes kHardware(20, 0x11);
const SecureBytes kSoftware(20, 0x22);

// Neither call takes a salt or user name: a passphrase gives the same 32-byte key and 16-byte IV
// each time.
TEST(EntryCipher, DerivesKeyAndIvFromThePassphraseAlone) {
  EXPECT_EQ(Hex(KeyFile::EntryKey(kPublic)), "1598f2b4b475edf69081592586818dcdbc2d9f8f741b54ff913073f460928718");
  EXPECT_EQ(Hex(KeyFile::EntryIV(kPublic)), "fdea2d98d32d7442834004eff9fb1d17");
}

TEST(EntryCipher, SealsALevelEntryAsStoredFilesExpect) {
  const SecureBytes entry = KeyFile::SealLevelEntry(kBob, kHardware, kSoftware, kPublic);
  // 96 bytes of plaintext: six whole blocks, of which the stealing swaps the last two.
  ASSERT_EQ(entry.size(), 96u);
  // The first two blocks fix the plain chaining, the last two the swapped order.
  EXPECT_EQ(Hex(std::span(entry).first(32)), "19457fcf76de7eda71547d85c5410b28e813cf4bb63de18adc168854e388da07");
  EXPECT_EQ(Hex(std::span(entry).last(32)), "f1d662b5a5c52d2fe3edd7e7a8f559f74d55d4cfc80b9fdf9ff1fe03448eeb11");

  const auto pairs = KeyFile::OpenEntry(entry, kBob, kPublic);
  ASSERT_TRUE(pairs);
  // The user name is stored as a pair beside the two secrets.
  EXPECT_EQ(pairs->Count(), 3u);
  EXPECT_EQ(*pairs->Find("software"), kSoftware);
}

TEST(EntryCipher, CiphertextIsAsLongAsAnyPlaintextAboveOneBlock) {
  // The lengths lie on both sides of the block limits at 16 and 32. No padding is added: 17 bytes
  // stay 17.
  for (size_t length : {17u, 31u, 32u, 33u, 100u}) {
    SecureBytes plaintext(length);
    for (size_t i = 0; i < length; ++i) plaintext[i] = static_cast<uint8_t>(i * 7);
    const SecureBytes ciphertext = KeyFile::EncryptEntry(plaintext, kPublic);
    EXPECT_EQ(ciphertext.size(), length);
    EXPECT_EQ(KeyFile::DecryptEntry(ciphertext, kPublic), plaintext) << length;
  }
}

// Stealing needs more than one block, so 16 bytes are still too few. The failure is an empty
// result.
TEST(EntryCipher, AnEntryOfOneBlockOrLessCannotBeDecrypted) {
  for (size_t length : {0u, 1u, 15u, 16u}) EXPECT_FALSE(KeyFile::DecryptEntry(SecureBytes(length, 0xAB), kPublic));
}

TEST(EntryCipher, OpensOnlyForTheExactUserNameAndPassphrase) {
  const SecureBytes entry = KeyFile::SealLevelEntry(kBob, kHardware, kSoftware, kPublic);
  const struct {
    const char* user;
    const char* passphrase;
    bool opens;
  } cases[] = {
      {"bob", "publicpw", true},   {"bob", "publicpW", false},
      {"bo", "publicpw", false},  // its bytes occur inside the entry
      {"bobb", "publicpw", false}, {"", "publicpw", false},
      {"Bob", "publicpw", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyFile::OpenEntry(entry, ToSecureBytes(c.user), ToSecureBytes(c.passphrase)).has_value(), c.opens)
        << c.user << " / " << c.passphrase;
}

// A missing user name must not count as equal to the empty one asked for.
TEST(EntryCipher, AnEntryWithoutUserNameOpensForNobody) {
  Xdr::TStringList pairs;
  pairs.Add("hardware", kHardware);
  const SecureBytes entry = KeyFile::EncryptEntry(Xdr::PackStrings(pairs), kPublic);
  EXPECT_FALSE(KeyFile::OpenEntry(entry, SecureBytes(), kPublic));
}

TEST(ContainsBytes, FindsContiguousRunsOnlyInsideTheData) {
  const std::string data = "xxusernamexx";
  EXPECT_TRUE(ContainsBytes(AsBytes(data), AsBytes("name")));
  EXPECT_TRUE(ContainsBytes(AsBytes(data), AsBytes("xx")));
  EXPECT_FALSE(ContainsBytes(AsBytes(data), AsBytes("names")));
  EXPECT_FALSE(ContainsBytes(AsBytes(data), AsBytes("xxx")));
  // The first five bytes are "xxuse", so "user" would run past the end of the span.
  EXPECT_FALSE(ContainsBytes(AsBytes(data).first(5), AsBytes("user")));
  // An empty run is found in data that has bytes, but not in empty data.
  EXPECT_TRUE(ContainsBytes(AsBytes(data), {}));
  EXPECT_FALSE(ContainsBytes({}, {}));
}

}  // namespace
