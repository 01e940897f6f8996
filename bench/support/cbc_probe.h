#pragma once
// The cipher limit: Botan's AES-256/CBC over blocks each started with its own IV, as the crypto
// module runs it, with nothing of the module around it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Botan {
class Cipher_Mode;
}

namespace Bench {

enum class TCbcDirection { Encrypt, Decrypt };

inline constexpr size_t kCbcBlockSize = 4096;

// One call is one pass over a working set of blocks, encrypted or decrypted in place.
class TCbcPass {
 public:
  TCbcPass(TCbcDirection direction, size_t blocks, size_t blockSize = kCbcBlockSize);
  void operator()();
  size_t Bytes() const { return data_.size(); }

 private:
  std::shared_ptr<Botan::Cipher_Mode> cbc_;  // shared: a pass is copied into a std::function
  std::vector<uint8_t> data_;
  size_t blockSize_;
};

struct TCbcProbe {
  size_t blocks;  // the working set
  size_t passes;  // over the working set, a round
  int rounds;     // the best round counts, so that other load on the machine counts least
  size_t blockSize = kCbcBlockSize;
};

// MiB/s of the best round.
double CbcRate(TCbcDirection direction, const TCbcProbe& probe);

// The same for Botan's AES-256 alone over the same bytes, every cipher block on its own (no
// chaining holds one back for the one before): the most one core does with the key.
double AesRate(TCbcDirection direction, const TCbcProbe& probe);

}  // namespace Bench
