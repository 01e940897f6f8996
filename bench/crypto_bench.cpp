// Block encryption and decryption rates of the crypto module along the path the I/O scheduler
// takes (runs encrypted into one buffer, blocks decrypted out of theirs), on one core and on
// every core the process may use, beside the rate of Botan's AES-256 over the same bytes with no
// chaining between cipher blocks (the most a core does with the key; CBC encryption chains, so
// only a path that interleaves blocks comes near it), measured in the same run. Botan's own
// AES-256/CBC over the same 4096-byte blocks is printed beside it.
#include <cstdint>
#include <string>

#include "bench/support/bench_figures.h"
#include "bench/support/cbc_probe.h"
#include "bench/support/engine_cipher_probe.h"

namespace {

constexpr size_t kBlockSize = 4096;
constexpr Bench::TCbcProbe kCbcProbe{.blocks = 256, .passes = 64, .rounds = 4, .blockSize = kBlockSize};

}  // namespace

int main() {
  const Bench::TEngineCipherRates engine = Bench::EngineCipherRates();
  const double encrypt = Bench::AesRate(Bench::TCbcDirection::Encrypt, kCbcProbe);
  const double decrypt = Bench::AesRate(Bench::TCbcDirection::Decrypt, kCbcProbe);
  const double cbcEncrypt = Bench::CbcRate(Bench::TCbcDirection::Encrypt, kCbcProbe);
  const double cbcDecrypt = Bench::CbcRate(Bench::TCbcDirection::Decrypt, kCbcProbe);

  Bench::FigureLine(
      {"crypto", "block_encrypt_mib_s", engine.perCore.encrypt, "MiB/s", "botan_aes256_encrypt_mib_s", encrypt})
      .Number("botan_aes256_cbc_encrypt_mib_s", cbcEncrypt)
      .Print();
  Bench::FigureLine(
      {"crypto", "block_decrypt_mib_s", engine.perCore.decrypt, "MiB/s", "botan_aes256_decrypt_mib_s", decrypt})
      .Number("botan_aes256_cbc_decrypt_mib_s", cbcDecrypt)
      .Print();
  // All cores at once, beside one core's cipher rate times the cores: how far the path scales.
  Bench::FigureLine({"crypto", "block_encrypt_all_cores_mib_s", engine.allCores.encrypt, "MiB/s",
                     "botan_aes256_encrypt_mib_s_times_cores", encrypt * engine.cores})
      .Number("cores", engine.cores, 0)
      .Print();
  Bench::FigureLine({"crypto", "block_decrypt_all_cores_mib_s", engine.allCores.decrypt, "MiB/s",
                     "botan_aes256_decrypt_mib_s_times_cores", decrypt * engine.cores})
      .Number("cores", engine.cores, 0)
      .Print();
  return 0;
}
