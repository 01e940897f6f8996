/*
 * Times AES-256 on the calling thread, once as CBC restarted for each block and once as the bare
 * cipher. Both work in place over a buffer of the same size, with key setup and filling done
 * before the clock starts. Each round repeats the passes, and the fastest round gives the rate, so
 * the two results compare directly.
 */
#include "bench/support/cbc_probe.h"

#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/secmem.h>

#include <algorithm>

#include "bench/support/bench_clock.h"

namespace Bench {

TCbcPass::TCbcPass(TCbcDirection direction, size_t blocks, size_t blockSize)
    : cbc_(Botan::Cipher_Mode::create_or_throw(
          "AES-256/CBC/NoPadding", direction == TCbcDirection::Encrypt ? Botan::ENCRYPTION : Botan::DECRYPTION)),
      data_(blocks * blockSize, 0x5A),
      blockSize_(blockSize) {
  cbc_->set_key(Botan::secure_vector<uint8_t>(32, 0x42));
}

void TCbcPass::operator()() {
  const uint8_t iv[16] = {};
  for (size_t offset = 0; offset < data_.size(); offset += blockSize_) {
    // Starting again with the IV cuts the chain between blocks. Without padding, blockSize_ must
    // be a multiple of the 16-byte cipher block.
    cbc_->start(iv, sizeof iv);
    cbc_->process(data_.data() + offset, blockSize_);
  }
}

double CbcRate(TCbcDirection direction, const TCbcProbe& probe) {
  TCbcPass pass(direction, probe.blocks, probe.blockSize);
  double best = 0;
  for (int round = 0; round < probe.rounds; ++round) {
    const double seconds = Timed([&] {
      for (size_t i = 0; i < probe.passes; ++i) pass();
    });
    // With 256 blocks of 4096 bytes, a pass is 1 MiB; 32 passes in 0.02 s make 1600 MiB/s.
    best = std::max(best, MiBPerSecond(probe.passes * pass.Bytes(), seconds));
  }
  return best;
}

double AesRate(TCbcDirection direction, const TCbcProbe& probe) {
  const auto aes = Botan::BlockCipher::create_or_throw("AES-256");
  aes->set_key(Botan::secure_vector<uint8_t>(32, 0x42));
  std::vector<uint8_t> data(probe.blocks * probe.blockSize, 0x5A);
  // A 4096-byte block holds 256 cipher blocks of 16 bytes, handed over in one call so that Botan
  // can work on several at once.
  const size_t cipherBlocks = probe.blockSize / aes->block_size();
  double best = 0;
  for (int round = 0; round < probe.rounds; ++round) {
    const double seconds = Timed([&] {
      for (size_t i = 0; i < probe.passes; ++i) {
        for (size_t offset = 0; offset < data.size(); offset += probe.blockSize) {
          uint8_t* block = data.data() + offset;
          direction == TCbcDirection::Encrypt ? aes->encrypt_n(block, block, cipherBlocks)
                                              : aes->decrypt_n(block, block, cipherBlocks);
        }
      }
    });
    best = std::max(best, MiBPerSecond(probe.passes * data.size(), seconds));
  }
  return best;
}

}  // namespace Bench
