#include "engine/block_cipher.h"

#include <botan/mem_ops.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/crypto_format.h"

namespace EFS {

using namespace CryptoFormat;

namespace {

// Blocks encrypted side by side: their chains are independent, so one call of the cipher
// takes a cipher block of each and the processor overlaps their rounds.
constexpr size_t kLanes = 8;

// Ciphertext stealing works on the last one or two cipher blocks at once; everything before
// them is plain CBC and can be processed in place.
size_t StolenTailSize(size_t size) {
  if (size <= 2 * kCipherBlockSize) return size;
  const size_t partial = size % kCipherBlockSize;
  return kCipherBlockSize + (partial ? partial : kCipherBlockSize);
}

// With whole cipher blocks, stealing only exchanges the last two cipher blocks of plain CBC.
bool StealsWholeBlocks(size_t size) { return size % kCipherBlockSize == 0 && size >= 2 * kCipherBlockSize; }

void SwapLastTwoBlocks(uint8_t* data, size_t size) {
  uint8_t* last = data + size - kCipherBlockSize;
  std::swap_ranges(last - kCipherBlockSize, last, last);
}

// target = a XOR b over one cipher block, in two words; target may be a or b.
inline void XorCipherBlock(uint8_t* target, const uint8_t* a, const uint8_t* b) {
  uint64_t x[2], y[2];
  std::memcpy(x, a, kCipherBlockSize);
  std::memcpy(y, b, kCipherBlockSize);
  x[0] ^= y[0];
  x[1] ^= y[1];
  std::memcpy(target, x, kCipherBlockSize);
}

// target ^= source over whole words, and byte by byte for what is left.
void XorInto(uint8_t* target, const uint8_t* source, size_t bytes) {
  size_t done = 0;
  for (; done + kCipherBlockSize <= bytes; done += kCipherBlockSize)
    XorCipherBlock(target + done, target + done, source + done);
  for (; done < bytes; ++done) target[done] ^= source[done];
}

template <size_t N>
struct ScrubbedBytes {
  std::array<uint8_t, N> bytes{};
  ~ScrubbedBytes() { Botan::secure_scrub_memory(bytes.data(), bytes.size()); }
};

}  // namespace

TBlockCipher::TBlockCipher(const Botan::secure_vector<uint8_t>& masterKey)
    : encryption_(Botan::Cipher_Mode::create_or_throw(kCipherName, Botan::ENCRYPTION)),
      decryption_(Botan::Cipher_Mode::create_or_throw(kCipherName, Botan::DECRYPTION)),
      blockCipher_(Botan::BlockCipher::create_or_throw(kBlockCipherName)),
      ivMac_(Botan::MessageAuthenticationCode::create_or_throw(kBlockIvMacName)) {
  encryption_->set_key(masterKey);
  decryption_->set_key(masterKey);
  blockCipher_->set_key(masterKey);
  ivMac_->set_key(masterKey);
  tail_.reserve(2 * kCipherBlockSize);
}

void TBlockCipher::Encrypt(uint64_t blockNumber, uint8_t* data, size_t size) {
  Run(*encryption_, blockNumber, data, size);
}

void TBlockCipher::Decrypt(uint64_t blockNumber, uint8_t* data, size_t size) {
  Run(*decryption_, blockNumber, data, size);
}

// CBC decryption needs no chaining to run: each plain block is its decrypted cipher block XOR
// the cipher block before it (the IV for the first), so everything before the stolen tail is
// decrypted in one call of the cipher, which pipelines many blocks at once. The tail goes
// through the mode, started on the last cipher block before it.
void TBlockCipher::DecryptTo(uint64_t blockNumber, const uint8_t* source, uint8_t* target, size_t size) {
  ScrubbedBytes<kIvSize> iv;
  DeriveIv(blockNumber, iv.bytes.data());
  if (StealsWholeBlocks(size)) {
    // The whole block in one call; the last two decrypted blocks change places before the
    // chain is undone, the last one then chained to the block stored last.
    const size_t blocks = size / kCipherBlockSize;
    blockCipher_->decrypt_n(source, target, blocks);
    SwapLastTwoBlocks(target, size);
    XorInto(target, iv.bytes.data(), kCipherBlockSize);
    XorInto(target + kCipherBlockSize, source, size - 2 * kCipherBlockSize);
    XorInto(target + size - kCipherBlockSize, source + size - kCipherBlockSize, kCipherBlockSize);
    return;
  }
  const size_t tailSize = StolenTailSize(size);
  const size_t headSize = size - tailSize;
  const uint8_t* chain = iv.bytes.data();
  if (headSize > 0) {
    blockCipher_->decrypt_n(source, target, headSize / kCipherBlockSize);
    XorInto(target, chain, kCipherBlockSize);
    XorInto(target + kCipherBlockSize, source, headSize - kCipherBlockSize);
    chain = source + headSize - kCipherBlockSize;
  }
  decryption_->start(chain, kIvSize);
  FinishTail(*decryption_, source + headSize, target + headSize, tailSize);
}

void TBlockCipher::EncryptManyTo(const uint64_t* blockNumbers, const uint8_t* const* sources, uint8_t* const* targets,
                                 size_t count, size_t size) {
  for (size_t first = 0; first < count; first += kLanes) {
    EncryptLanes(blockNumbers + first, sources + first, targets + first, std::min(kLanes, count - first), size);
  }
}

// CBC encryption chains each cipher block to the one before, one at a time: the blocks of
// several lanes go through the cipher together instead, one call of the cipher per row of
// cipher blocks. The chains stay in one small array the cipher writes into directly, and the
// next row's input is formed from it in whole words. With whole cipher blocks the chains run
// to the end and the last two blocks change places; otherwise each lane's stolen tail goes
// through the mode, started on the last cipher block before it.
void TBlockCipher::EncryptLanes(const uint64_t* blockNumbers, const uint8_t* const* sources, uint8_t* const* targets,
                                size_t lanes, size_t size) {
  ScrubbedBytes<kLanes * kCipherBlockSize> chain;
  ScrubbedBytes<kLanes * kCipherBlockSize> input;
  uint8_t* const chains = chain.bytes.data();
  uint8_t* const inputs = input.bytes.data();
  for (size_t lane = 0; lane < lanes; ++lane) DeriveIv(blockNumbers[lane], chains + lane * kCipherBlockSize);
  const bool whole = StealsWholeBlocks(size);
  const size_t headSize = whole ? size : size - StolenTailSize(size);
  for (size_t offset = 0; offset < headSize; offset += kCipherBlockSize) {
    for (size_t lane = 0; lane < lanes; ++lane) {
      XorCipherBlock(inputs + lane * kCipherBlockSize, sources[lane] + offset, chains + lane * kCipherBlockSize);
    }
    blockCipher_->encrypt_n(inputs, chains, lanes);
    for (size_t lane = 0; lane < lanes; ++lane) {
      std::memcpy(targets[lane] + offset, chains + lane * kCipherBlockSize, kCipherBlockSize);
    }
  }
  if (whole) {
    for (size_t lane = 0; lane < lanes; ++lane) SwapLastTwoBlocks(targets[lane], size);
    return;
  }

  for (size_t lane = 0; lane < lanes; ++lane) {
    encryption_->start(chains + lane * kCipherBlockSize, kIvSize);
    FinishTail(*encryption_, sources[lane] + headSize, targets[lane] + headSize, size - headSize);
  }
}

void TBlockCipher::Run(Botan::Cipher_Mode& mode, uint64_t blockNumber, uint8_t* data, size_t size) {
  ScrubbedBytes<kIvSize> iv;
  DeriveIv(blockNumber, iv.bytes.data());
  mode.start(iv.bytes.data(), iv.bytes.size());

  const size_t tailSize = StolenTailSize(size);
  const size_t headSize = size - tailSize;
  mode.process(data, headSize);
  FinishTail(mode, data + headSize, data + headSize, tailSize);
}

void TBlockCipher::FinishTail(Botan::Cipher_Mode& mode, const uint8_t* source, uint8_t* target, size_t bytes) {
  struct TailScrub {
    Botan::secure_vector<uint8_t>& tail;
    ~TailScrub() { Botan::secure_scrub_memory(tail.data(), tail.size()); }
  } scrub{tail_};
  tail_.assign(source, source + bytes);
  mode.finish(tail_);
  std::copy(tail_.begin(), tail_.end(), target);
}

void TBlockCipher::DeriveIv(uint64_t blockNumber, uint8_t* iv) {
  uint8_t number[kBlockNumberSize];
  for (size_t i = 0; i < kBlockNumberSize; ++i) number[i] = static_cast<uint8_t>(blockNumber >> (8 * i));
  ScrubbedBytes<kBlockIvMacSize> digest;
  ivMac_->update(number, sizeof number);
  ivMac_->final(digest.bytes.data());
  std::copy_n(digest.bytes.begin(), kIvSize, iv);
}

}  // namespace EFS
