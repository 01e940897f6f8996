/*
 * Runs two threads against one crypto module: one takes blocks through encryption and decryption
 * while the other keeps asking for the wrapped master key. Both results are predictable, so
 * interference shows up as a count of wrong answers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/block.h"

using namespace EFS;

// While the scheduler thread encrypts and decrypts blocks, unmount and journal replay wrap
// the master key on another thread; neither may disturb the other.
TEST(CryptoModuleConcurrency, WrappingRunsBesideBlockEncryption) {
  TBCryptoModule module;
  const std::string passphrase = "concurrent";
  module.SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase.data()), static_cast<uint16_t>(passphrase.size()));
  module.GenerateMasterKey(32);
  const uint8_t* firstWrap = module.GetWrappedKey();
  // A copy is taken because later calls are compared with these first bytes, so the reference must
  // not depend on the returned pointer.
  const std::vector<uint8_t> wrapped(firstWrap, firstWrap + module.GetKeySize());

  std::atomic<bool> blocksDone{false};
  std::atomic<int> roundTripFailures{0};
  std::thread scheduler([&] {
    for (uint64_t number = 2; number < 2000; ++number) {
      TBlock block(4096, number);
      for (size_t i = 0; i < block.Size(); ++i) block.Buffer()[i] = static_cast<uint8_t>(i * number);
      const std::vector<uint8_t> plain(block.Buffer(), block.Buffer() + block.Size());
      module.EncryptBlock(block);
      module.DecryptBlock(block);
      if (std::memcmp(block.Buffer(), plain.data(), plain.size()) != 0) ++roundTripFailures;
    }
    blocksDone = true;
  });

  int wraps = 0;
  int wrongWraps = 0;
  // Wrapping lasts as long as the block thread runs; the second condition forces one comparison
  // even if that thread finishes first.
  while (!blocksDone || wraps == 0) {
    if (std::memcmp(module.GetWrappedKey(), wrapped.data(), wrapped.size()) != 0) ++wrongWraps;
    ++wraps;
  }
  scheduler.join();
  EXPECT_EQ(roundTripFailures, 0);
  EXPECT_EQ(wrongWraps, 0);
}
