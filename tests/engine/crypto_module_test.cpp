/*
 * Checks the crypto module against fixed ciphertexts and against the same results computed
 * directly with Botan. Most tests install one known master key by setting a passphrase and then
 * unwrapping a stored key, after which block results depend only on content and block number. The
 * later tests cover what has to stay unchanged when a call is refused: the master key, block
 * buffers and the encrypted flag. Helpers turn buffers into hex or digests so that a mismatch
 * prints readably.
 */
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/hex.h>
#include <botan/mac.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/block.h"

using namespace EFS;

namespace {

constexpr uint16_t kBlockSize = 4096;

// Master key 0x00..0x1F wrapped under two passphrases.
const char* const kWrappedUnderSecret = "de0f6079a38655ba23a0fe0c429b1348977342d28f6f0cb79e5b81017f6546ec";
const char* const kWrappedUnderX = "623cc8b7c3f8ab11c2b190c835a4dc4d3a7f1d9b9df06669cf7f1c8d5acb479f";

std::vector<uint8_t> Bytes(const std::string& hex) { return Botan::hex_decode(hex); }
std::string Hex(const uint8_t* data, size_t size) { return Botan::hex_encode(data, size, false); }

// Must hold the same key that the wrapped constants unwrap to, because the tests feed it straight
// to Botan to compute the expected results.
std::vector<uint8_t> KnownMasterKey() {
  std::vector<uint8_t> key(32);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

// Byte i is (7 * i + 3) % 256, giving 3, 10, 17 and so on. As 7 is odd, the pattern repeats only
// after 256 bytes, so neighbouring cipher blocks hold different plain text. The fixed digests
// depend on this formula.
void FillPattern(TBlock& block) {
  for (size_t i = 0; i < block.Size(); ++i) block.Buffer()[i] = static_cast<uint8_t>((7 * i + 3) % 256);
}

std::vector<uint8_t> Contents(const TBlock& block) {
  return std::vector<uint8_t>(block.Buffer(), block.Buffer() + block.Size());
}

std::string Sha256Hex(const TBlock& block) {
  const auto digest = Botan::HashFunction::create_or_throw("SHA-256")->process(block.Buffer(), block.Size());
  return Hex(digest.data(), digest.size());
}

void SetPassphrase(TBCryptoModule& module, const std::string& passphrase) {
  module.SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase.data()), static_cast<uint16_t>(passphrase.size()));
}

// A module holding the master key 0x00..0x1F, set the way a mount sets it.
void UseKnownMasterKey(TBCryptoModule& module) {
  // The passphrase has to come first, since SetWrappedKey needs it to unwrap and raises an error
  // without one.
  SetPassphrase(module, "secret");
  const auto wrapped = Bytes(kWrappedUnderSecret);
  module.SetWrappedKey(wrapped.data(), static_cast<uint16_t>(wrapped.size()));
}

// Works as a fingerprint of the master key: a fresh block with fixed content is encrypted, so for
// one number two modules give the same digest only if their keys agree.
std::string EncryptedPatternSha(TBCryptoModule& module, uint64_t number) {
  TBlock block(kBlockSize, number);
  FillPattern(block);
  module.EncryptBlock(block);
  return Sha256Hex(block);
}

// The IV a ciphertext was made with: its first cipher block decrypted, XOR the first plain block.
std::string RecoverIv(const TBlock& ciphertext, const TBlock& plaintext) {
  const auto aes = Botan::BlockCipher::create_or_throw("AES-256");
  aes->set_key(KnownMasterKey());
  uint8_t first[16];
  // CBC makes the first cipher block from plain text XOR IV, so the bare cipher gives back that
  // XOR and the loop below removes the plain text. This needs a block long enough that ciphertext
  // stealing, which alters the end, leaves the first 16 bytes alone.
  aes->decrypt(ciphertext.Buffer(), first);
  for (size_t i = 0; i < sizeof first; ++i) first[i] ^= plaintext.Buffer()[i];
  return Hex(first, sizeof first);
}

// Passes only if the call raises ICryptoModule::Err with exactly this message. FAIL returns from
// the helper when nothing is raised, and an exception of an unrelated type goes through to the
// test framework, which reports it.
template <typename Call>
void ExpectEngineError(Call call, const char16_t* message) {
  try {
    call();
    FAIL() << "no error raised";
  } catch (const ICryptoModule::Err& e) {
    EXPECT_EQ(e.Message, message);
  }
}

}  // namespace

// The fixed digests guard the stored format: a change in key handling, IV derivation or cipher
// mode would make existing containers unreadable, yet a plain round trip would still pass.
TEST(CryptoModule, EncryptsBlocksToKnownCiphertextWithIvFromBlockNumber) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  ASSERT_EQ(module.GetKeySize(), 32u);

  const struct {
    uint64_t number;
    const char* iv;  // empty: not checked
    const char* sha256;
  } cases[] = {
      {0, "9f0cd9b94097fe4929918d2b8942b344", "cba0cda8bd679397116b9c2abd917a8ac7c136c33c3d5d457ece1afa8b9e8a5f"},
      {5, "23cf59e502055636eab2b80755dc55f7", "a8bc834602aede601e42f0589255c5498a2acbcf5a1fb076e4a1cbb6ee9c916d"},
      {6, "", "32b226077ce13075324415a1c68e028b0fefd9dab018bd91995f3762d6087ad7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    TBlock plain(kBlockSize, c.number);
    FillPattern(plain);
    TBlock block(plain);
    // The bytes are copied explicitly, so the test does not rely on what copying a TBlock does
    // with its buffer.
    std::memcpy(block.Buffer(), plain.Buffer(), kBlockSize);

    module.EncryptBlock(block);
    EXPECT_TRUE(block.HasFlag(bfEncrypted));
    EXPECT_EQ(Sha256Hex(block), c.sha256);
    if (*c.iv) {
      EXPECT_EQ(RecoverIv(block, plain), c.iv);
    }

    module.DecryptBlock(block);
    EXPECT_FALSE(block.HasFlag(bfEncrypted));
    EXPECT_EQ(Contents(block), Contents(plain));
  }
}

// Blocks are encrypted piecewise in place; the result must be the cipher's one-shot result over
// the whole buffer, also where ciphertext stealing takes a partial last cipher block.
TEST(CryptoModule, PiecewiseEncryptionMatchesTheOneShotCipherForAnySize) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  const auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
  mac->set_key(KnownMasterKey());
  // The expected bytes come from Botan's own CBC mode with ciphertext stealing, keyed with the
  // same master key as the HMAC that yields the IV.
  const auto cts = Botan::Cipher_Mode::create_or_throw("AES-256/CBC/CTS", Botan::ENCRYPTION);
  cts->set_key(KnownMasterKey());

  // The sizes start at 17, one byte more than a cipher block. 32, 48 and 4096 are whole multiples
  // of 16; the others leave a partial last block, such as 100 = 6 * 16 + 4 or 4095 = 255 * 16 +
  // 15.
  for (const uint16_t size : {17, 31, 32, 33, 47, 48, 100, 4095, 4096}) {
    SCOPED_TRACE(size);
    TBlock block(size, 1000 + size);
    FillPattern(block);
    const auto plain = Contents(block);
    const uint64_t number = block.Number();
    uint8_t numberBytes[8];
    // The block number enters the HMAC as eight bytes, lowest first. For size 17 the number is
    // 1017 = 0x03F9, so the bytes are F9 03 followed by six zeros.
    for (int i = 0; i < 8; ++i) numberBytes[i] = static_cast<uint8_t>(number >> (8 * i));
    const auto digest = mac->process(numberBytes, sizeof numberBytes);
    // HMAC-SHA-256 yields 32 bytes, of which the first 16 serve as the IV.
    cts->start(digest.data(), 16);
    Botan::secure_vector<uint8_t> expected(plain.begin(), plain.end());
    cts->finish(expected);

    module.EncryptBlock(block);
    EXPECT_EQ(Hex(block.Buffer(), size), Hex(expected.data(), expected.size()));
    // Decrypting out of place runs the CBC part through the bare cipher: the same plain text.
    TBlock target(size, block.Number());
    module.DecryptBlockFrom(block, target);
    EXPECT_EQ(Contents(target), plain);
    EXPECT_FALSE(target.HasFlag(bfEncrypted));
    EXPECT_EQ(Hex(block.Buffer(), size), Hex(expected.data(), expected.size())) << "the source stays ciphertext";
    module.DecryptBlock(block);
    EXPECT_EQ(Contents(block), plain);
  }
}

// Blocks encrypted together run side by side through the cipher: each must still get the
// ciphertext it gets alone, whatever the count and the size.
TEST(CryptoModule, BlocksEncryptedTogetherGetTheCiphertextEachGetsAlone) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  for (const uint16_t size : {17, 32, 33, 100, 4096}) {
    // The counts take in a single block, a small group, and values at and just past multiples of
    // eight, so leftover blocks after a full group are covered too.
    for (const size_t count : {1, 3, 8, 9, 17}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes x " << count);
      std::vector<std::unique_ptr<TBlock>> blocks;
      std::vector<const TBlock*> sources;
      std::vector<uint8_t> expected;
      for (size_t i = 0; i < count; ++i) {
        blocks.push_back(std::make_unique<TBlock>(size, 500 + i * 3));
        FillPattern(*blocks.back());
        // Gives each source its own first byte, so a result written to the wrong position cannot
        // match by having equal plain text.
        blocks.back()->Buffer()[0] = static_cast<uint8_t>(i);
        // One source holds ciphertext already: it is copied as it is.
        if (i == 1) blocks.back()->SetFlags(bfEncrypted);
        // The raw pointers stay valid while the vector grows, because only the unique_ptrs move
        // and not the blocks they own.
        sources.push_back(blocks.back().get());
        TBlock alone(size, blocks.back()->Number());
        module.EncryptBlockTo(*blocks.back(), alone);
        // The combined output is packed in source order without gaps: with size 100 and count 3 it
        // is 300 bytes long and the third block starts at 200.
        expected.insert(expected.end(), alone.Buffer(), alone.Buffer() + size);
      }
      const auto before = Contents(*blocks.front());
      std::vector<uint8_t> together(expected.size());
      module.EncryptBlocksTo(sources, together.data());
      EXPECT_EQ(Hex(together.data(), together.size()), Hex(expected.data(), expected.size()));
      EXPECT_EQ(Contents(*blocks.front()), before) << "the sources stay plain";
    }
  }
}

TEST(CryptoModule, DecryptBlockFromCopiesASourceThatIsPlainAlready) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  TBlock source(kBlockSize, 3);
  FillPattern(source);
  TBlock target(kBlockSize, 3);
  // The flag is set beforehand so that the last check proves the call clears it, rather than
  // finding it clear from the start.
  target.SetFlags(bfEncrypted);
  module.DecryptBlockFrom(source, target);
  EXPECT_EQ(Contents(target), Contents(source));
  EXPECT_FALSE(target.HasFlag(bfEncrypted));
}

TEST(CryptoModule, WrapsTheMasterKeyUnderThePassphrase) {
  const struct {
    const char* passphrase;
    const char* wrapped;
  } cases[] = {
      {"secret", kWrappedUnderSecret}, {"x", kWrappedUnderX},  // one byte: the IV comes from the digest of no bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase);
    TBCryptoModule module;
    UseKnownMasterKey(module);
    // Changing the passphrase keeps the master key and only changes how it is wrapped. For "x" the
    // key was unwrapped under "secret" and is now wrapped anew.
    SetPassphrase(module, c.passphrase);
    EXPECT_EQ(Hex(module.GetWrappedKey(), module.GetKeySize()), c.wrapped);

    TBCryptoModule unwrapping;
    SetPassphrase(unwrapping, c.passphrase);
    const auto wrapped = Bytes(c.wrapped);
    unwrapping.SetWrappedKey(wrapped.data(), static_cast<uint16_t>(wrapped.size()));
    EXPECT_EQ(unwrapping.GetKeySize(), 32u);
    // The master key is not compared directly; equal ciphertext for the same block stands for
    // equal keys.
    EXPECT_EQ(EncryptedPatternSha(unwrapping, 0), EncryptedPatternSha(module, 0)) << "same master key";
  }
}

// Unwrapping carries no check of the passphrase: 32 bytes of wrapped key give some 32-byte key,
// right or wrong. A caller has to notice the wrong key from the data it decrypts.
TEST(CryptoModule, WrongPassphraseUnwrapsWithoutErrorToAnotherKey) {
  TBCryptoModule module;
  SetPassphrase(module, "secreT");
  const auto wrapped = Bytes(kWrappedUnderSecret);
  ASSERT_NO_THROW(module.SetWrappedKey(wrapped.data(), static_cast<uint16_t>(wrapped.size())));
  EXPECT_EQ(module.GetKeySize(), 32u);
  EXPECT_NE(EncryptedPatternSha(module, 0), "cba0cda8bd679397116b9c2abd917a8ac7c136c33c3d5d457ece1afa8b9e8a5f");
}

TEST(CryptoModule, KeyOperationsWithoutPassphraseChangeNothing) {
  TBCryptoModule module;
  ExpectEngineError([&] { module.GetWrappedKey(); }, u"No passphrase!");

  UseKnownMasterKey(module);
  // Clearing the passphrase blocks wrapping and unwrapping but leaves the master key in place,
  // which is why blocks still encrypt to the known digest at the end.
  module.SetPassphrase(nullptr, 0);
  ExpectEngineError([&] { module.GetWrappedKey(); }, u"No passphrase!");
  const auto other = Bytes(kWrappedUnderX);
  ExpectEngineError([&] { module.SetWrappedKey(other.data(), 32); }, u"No passphrase!");
  EXPECT_EQ(EncryptedPatternSha(module, 0), "cba0cda8bd679397116b9c2abd917a8ac7c136c33c3d5d457ece1afa8b9e8a5f");
}

TEST(CryptoModule, WrappedKeyOfWrongLengthIsAnIntegrityErrorAndKeepsTheKey) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  // The buffer is as long as the largest length tried, so no case hands over a length beyond the
  // real data.
  const std::vector<uint8_t> stored(64, 0x5A);
  // 16, 48 and 64 are whole numbers of cipher blocks, so the refusal must rest on the key length
  // of 32 and not merely on alignment.
  for (const uint16_t length : {0, 1, 16, 17, 31, 33, 48, 64}) {
    SCOPED_TRACE(length);
    try {
      module.SetWrappedKey(stored.data(), length);
      FAIL() << "accepted";
    } catch (const EFIntegrityException& e) {
      EXPECT_EQ(e.Message, u"Invalid wrapped key length!");
    }
    EXPECT_EQ(module.GetKeySize(), 32u);
    EXPECT_EQ(EncryptedPatternSha(module, 0), "cba0cda8bd679397116b9c2abd917a8ac7c136c33c3d5d457ece1afa8b9e8a5f");
  }
  // The length is right here, so it is the null pointer that has to be refused.
  EXPECT_THROW(module.SetWrappedKey(nullptr, 32), EFIntegrityException);

  TBCryptoModule fresh;
  SetPassphrase(fresh, "secret");
  EXPECT_THROW(fresh.SetWrappedKey(stored.data(), 16), EFIntegrityException);
  EXPECT_EQ(fresh.GetKeySize(), 0u) << "no master key may appear from refused bytes";
}

TEST(CryptoModule, WithoutMasterKeyBlockOperationsRaiseAndLeaveBuffersAlone) {
  TBCryptoModule module;
  SetPassphrase(module, "secret");
  EXPECT_EQ(module.GetKeySize(), 0u);
  ExpectEngineError([&] { module.GetWrappedKey(); }, u"No master key!");

  TBlock block(kBlockSize, 3);
  FillPattern(block);
  const auto before = Contents(block);
  // The error has to come before the flag or buffer is touched; a block marked encrypted while
  // still plain would later be decrypted into garbage.
  ExpectEngineError([&] { module.EncryptBlock(block); }, u"No master key!");
  EXPECT_FALSE(block.HasFlag(bfEncrypted));

  TBlock target(kBlockSize, 4);
  ExpectEngineError([&] { module.EncryptBlockTo(block, target); }, u"No master key!");
  EXPECT_FALSE(target.HasFlag(bfEncrypted));
  EXPECT_EQ(Contents(target), std::vector<uint8_t>(kBlockSize, 0));

  // The flag is set by hand, because decryption leaves a plain block alone and would not reach the
  // need for a key. The bytes are still the plain pattern, so they can be compared with the
  // earlier copy.
  block.SetFlags(bfEncrypted);
  ExpectEngineError([&] { module.DecryptBlock(block); }, u"No master key!");
  EXPECT_EQ(Contents(block), before);
  ExpectEngineError([&] { module.DecryptBlockFrom(block, target); }, u"No master key!");
  EXPECT_EQ(Contents(target), std::vector<uint8_t>(kBlockSize, 0));
}

TEST(CryptoModule, BlockOperationsFollowTheEncryptedFlag) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  TBlock block(kBlockSize, 9);
  FillPattern(block);
  const auto plain = Contents(block);

  // The flag decides, not the content: running the cipher over a block not marked encrypted would
  // destroy its data.
  module.DecryptBlock(block);
  EXPECT_EQ(Contents(block), plain) << "a plain block is not decrypted";

  module.EncryptBlock(block);
  const auto cipher = Contents(block);
  EXPECT_NE(cipher, plain);
  module.EncryptBlock(block);
  EXPECT_EQ(Contents(block), cipher) << "an encrypted block is not encrypted twice";

  module.DecryptBlock(block);
  EXPECT_EQ(Contents(block), plain);
  EXPECT_NE(EncryptedPatternSha(module, 5), EncryptedPatternSha(module, 6))
      << "the block number changes the ciphertext";
}

TEST(CryptoModule, EncryptBlockToUsesTheTargetNumberAndLeavesTheSource) {
  TBCryptoModule module;
  UseKnownMasterKey(module);
  TBlock source(kBlockSize, 77);
  FillPattern(source);
  source.SetFlags(bfValid | bfDirty);
  const auto plain = Contents(source);
  // The source is number 77 and the target number 5, and the digest expected below is the one
  // listed for block 5. The IV therefore follows the place the data is written to, not the block
  // it came from.
  TBlock target(kBlockSize, 5);

  module.EncryptBlockTo(source, target);
  EXPECT_EQ(Contents(source), plain);
  EXPECT_FALSE(source.HasFlag(bfEncrypted));
  EXPECT_TRUE(target.HasFlag(bfEncrypted));
  EXPECT_EQ(Sha256Hex(target), "a8bc834602aede601e42f0589255c5498a2acbcf5a1fb076e4a1cbb6ee9c916d");

  // Ciphertext already: copied unchanged.
  TBlock copy(kBlockSize, 6);
  // The copy has number 6 but keeps the ciphertext made for number 5, so it can be decrypted only
  // under number 5.
  module.EncryptBlockTo(target, copy);
  EXPECT_EQ(Contents(copy), Contents(target));
  EXPECT_TRUE(copy.HasFlag(bfEncrypted));
}

TEST(CryptoModule, GeneratedMasterKeysAreRandomAndSurviveWrapping) {
  TBCryptoModule first;
  TBCryptoModule second;
  SetPassphrase(first, "pass phrase");
  SetPassphrase(second, "pass phrase");
  first.GenerateMasterKey(32);
  second.GenerateMasterKey(32);
  EXPECT_EQ(first.GetKeySize(), 32u);
  // Turning the key into a string at once keeps its bytes for the comparison after the refused
  // call below.
  const std::string firstWrapped = Hex(first.GetWrappedKey(), 32);
  EXPECT_NE(firstWrapped, Hex(second.GetWrappedKey(), 32));

  // Stands for a later mount: a new module gets only the passphrase and the wrapped key, and must
  // arrive at the same master key.
  TBCryptoModule mounted;
  SetPassphrase(mounted, "pass phrase");
  const auto wrapped = Bytes(firstWrapped);
  mounted.SetWrappedKey(wrapped.data(), 32);
  EXPECT_EQ(EncryptedPatternSha(mounted, 42), EncryptedPatternSha(first, 42));

  try {
    first.GenerateMasterKey(16);
    FAIL() << "a key AES-256 cannot use was made";
  } catch (const ICryptoModule::Err& e) {
    EXPECT_EQ(e.Message, u"Invalid master key length!");
  }
  EXPECT_EQ(Hex(first.GetWrappedKey(), 32), firstWrapped) << "the refused length left the key";
}

TEST(CryptoModule, FillRandomOverwritesTheWholeBuffer) {
  TBCryptoModule module;
  std::vector<uint8_t> a(64, 0xEE);
  std::vector<uint8_t> b(64, 0xEE);
  module.FillRandom(a.data(), static_cast<uint16_t>(a.size()));
  module.FillRandom(b.data(), static_cast<uint16_t>(b.size()));
  // Two random fills of 64 bytes match with a chance of 1 in 2^512, so equality means that the
  // buffers were not filled randomly.
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::vector<uint8_t>(64, 0xEE));
  // A null buffer with length zero must be accepted without an error.
  module.FillRandom(nullptr, 0);
}
