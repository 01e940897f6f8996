// Block encryption and decryption rates of the crypto module, beside the rate of the plain
// AES-256/CBC cipher over the same 4096-byte blocks measured in the same run.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/bench_figures.h"
#include "bench/support/cbc_probe.h"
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

using Pass = std::function<void()>;

double RoundRate(const Pass& pass) {
  const double seconds = Bench::Timed([&] {
    for (size_t i = 0; i < kPassesPerRound; ++i) pass();
  });
  return Bench::MiBPerSecond(kTotalBytes / kRounds, seconds);
}

void Compare(const char* figure, const Pass& measured, const char* limitName, const Pass& limit) {
  double best = 0;
  double bestLimit = 0;
  for (size_t round = 0; round < kRounds; ++round) {
    bestLimit = std::max(bestLimit, RoundRate(limit));
    best = std::max(best, RoundRate(measured));
  }
  Bench::FigureLine({"crypto", figure, best, "", limitName, bestLimit}).Print();
}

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

  Compare(
      "block_encrypt_mib_s",
      [&] {
        for (auto& block : blocks) {
          block->ClearFlags(EFS::bfEncrypted);
          module.EncryptBlock(*block);
        }
      },
      "botan_aes256_cbc_encrypt_mib_s", Bench::TCbcPass(Bench::TCbcDirection::Encrypt, kWorkingSetBlocks, kBlockSize));
  Compare(
      "block_decrypt_mib_s",
      [&] {
        for (auto& block : blocks) {
          block->SetFlags(EFS::bfEncrypted);
          module.DecryptBlock(*block);
        }
      },
      "botan_aes256_cbc_decrypt_mib_s", Bench::TCbcPass(Bench::TCbcDirection::Decrypt, kWorkingSetBlocks, kBlockSize));
  return 0;
}
