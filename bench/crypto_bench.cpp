// Block encryption and decryption rates of the crypto module, beside the rate of the plain
// AES-256/CBC cipher over the same 4096-byte blocks measured in the same run.
#include <botan/cipher_mode.h>
#include <botan/secmem.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/block.h"

namespace {

constexpr uint16_t kBlockSize = 4096;
constexpr size_t kWorkingSetBlocks = 256;  // 1 MiB stays in cache: the cipher is measured, not memory
constexpr size_t kTotalBytes = size_t{256} << 20;
// The figure and its limit are measured in alternating rounds and the best round counts, so
// that other load on the machine touches both alike.
constexpr size_t kRounds = 4;
constexpr size_t kPassesPerRound = kTotalBytes / kRounds / (kWorkingSetBlocks * kBlockSize);
constexpr double kMiB = 1024.0 * 1024.0;

using Pass = std::function<void()>;

double RoundRate(const Pass& pass) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < kPassesPerRound; ++i) pass();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return kTotalBytes / kRounds / kMiB / elapsed.count();
}

void Compare(const char* figure, const Pass& measured, const char* limitName, const Pass& limit) {
  double best = 0;
  double bestLimit = 0;
  for (size_t round = 0; round < kRounds; ++round) {
    bestLimit = std::max(bestLimit, RoundRate(limit));
    best = std::max(best, RoundRate(measured));
  }
  std::printf("{\"bench\":\"crypto\",\"figure\":\"%s\",\"value\":%.1f,\"limit_name\":\"%s\",\"limit\":%.1f,\"ratio\":%.3f}\n",
              figure, best, limitName, bestLimit, best / bestLimit);
}

class RawCbc {
 public:
  RawCbc(Botan::Cipher_Dir direction, std::vector<uint8_t>& data)
      : cbc_(Botan::Cipher_Mode::create_or_throw("AES-256/CBC/NoPadding", direction)), data_(data) {
    cbc_->set_key(Botan::secure_vector<uint8_t>(32, 0x42));
  }
  void operator()() {
    const uint8_t iv[16] = {};
    for (size_t b = 0; b < kWorkingSetBlocks; ++b) {
      cbc_->start(iv, sizeof iv);
      cbc_->process(data_.data() + b * kBlockSize, kBlockSize);
    }
  }

 private:
  std::shared_ptr<Botan::Cipher_Mode> cbc_;
  std::vector<uint8_t>& data_;
};

}  // namespace

int main() {
  EFS::TBCryptoModule module;
  const uint8_t passphrase[] = "benchmark";
  module.SetPassphrase(passphrase, sizeof passphrase - 1);
  module.GenerateMasterKey(32);

  std::vector<std::unique_ptr<EFS::TBlock>> blocks;
  for (size_t b = 0; b < kWorkingSetBlocks; ++b) {
    blocks.push_back(std::make_unique<EFS::TBlock>(kBlockSize, b + 2));
    module.FillRandom(blocks.back()->Buffer(), kBlockSize);
  }
  std::vector<uint8_t> raw(kWorkingSetBlocks * kBlockSize, 0x5A);

  Compare(
      "block_encrypt_mib_s",
      [&] {
        for (auto& block : blocks) {
          block->ClearFlags(EFS::bfEncrypted);
          module.EncryptBlock(*block);
        }
      },
      "botan_aes256_cbc_encrypt_mib_s", RawCbc(Botan::ENCRYPTION, raw));
  Compare(
      "block_decrypt_mib_s",
      [&] {
        for (auto& block : blocks) {
          block->SetFlags(EFS::bfEncrypted);
          module.DecryptBlock(*block);
        }
      },
      "botan_aes256_cbc_decrypt_mib_s", RawCbc(Botan::DECRYPTION, raw));
  return 0;
}
