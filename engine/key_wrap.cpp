#include "engine/key_wrap.h"

#include <botan/cipher_mode.h>
#include <botan/hash.h>

#include "engine/crypto_format.h"

namespace EFS {

using namespace CryptoFormat;

namespace {

// Wrap key: digest of the whole passphrase; wrap IV: digest of its first half. Runs on
// cipher objects of its own, so it never disturbs blocks being encrypted meanwhile.
Botan::secure_vector<uint8_t> RunWrapCipher(Botan::Cipher_Dir direction,
                                            const Botan::secure_vector<uint8_t>& passphrase, const uint8_t* input,
                                            size_t length) {
  const auto hash = Botan::HashFunction::create_or_throw(kHashName);
  const Botan::secure_vector<uint8_t> wrapKey = hash->process(passphrase.data(), passphrase.size());
  const Botan::secure_vector<uint8_t> ivDigest = hash->process(passphrase.data(), passphrase.size() / 2);

  const auto cipher = Botan::Cipher_Mode::create_or_throw(kCipherName, direction);
  cipher->set_key(wrapKey);
  cipher->start(ivDigest.data(), kIvSize);
  Botan::secure_vector<uint8_t> output(input, input + length);
  cipher->finish(output);
  return output;
}

}  // namespace

Botan::secure_vector<uint8_t> WrapMasterKey(const Botan::secure_vector<uint8_t>& passphrase,
                                            const Botan::secure_vector<uint8_t>& masterKey) {
  return RunWrapCipher(Botan::ENCRYPTION, passphrase, masterKey.data(), masterKey.size());
}

Botan::secure_vector<uint8_t> UnwrapMasterKey(const Botan::secure_vector<uint8_t>& passphrase, const uint8_t* wrapped,
                                              size_t length) {
  return RunWrapCipher(Botan::DECRYPTION, passphrase, wrapped, length);
}

}  // namespace EFS
