/*
 * Holds a passphrase and a master key, and turns blocks into ciphertext and back with a cipher
 * keyed from that master key. A new key, drawn at random or unwrapped, goes in through
 * UseMasterKey, and block calls fetch the cipher through KeyedCipher, which throws until then.
 * Wrapping and unwrapping need SetPassphrase first; drawing a key does not. A block's bfEncrypted
 * flag decides whether its bytes go through the cipher.
 */
#include "engine/bcrypto_module.h"

#include <botan/exceptn.h>
#include <botan/secmem.h>
#include <botan/system_rng.h>

#include <cstring>
#include <vector>

#include "engine/block.h"
#include "engine/block_cipher.h"
#include "engine/crypto_format.h"
#include "engine/key_wrap.h"

namespace EFS {

struct TBCryptoModule::TKeyMaterial {
  Botan::secure_vector<uint8_t> passphrase;
  Botan::secure_vector<uint8_t> masterKey;
  Botan::secure_vector<uint8_t> wrappedKey;
};

namespace {

// The scheduler path's block operations, shared by the module and the copies it makes for
// other threads. The cipher is asked for only when a block needs it, so blocks that are
// ciphertext (or plain text) already pass without a master key.
template <typename CipherOf>
void EncryptBlocksWith(CipherOf cipher, std::span<const TBlock* const> sources, uint8_t* target) {
  // front() on an empty span is undefined, so an empty run leaves first. The first block's size
  // then stands for the whole run, and target needs room for that size times the number of blocks.
  if (sources.empty()) return;
  const size_t size = sources.front()->Size();
  std::vector<uint64_t> numbers;
  std::vector<const uint8_t*> plain;
  std::vector<uint8_t*> targets;
  for (const TBlock* source : sources) {
    // Take three 4096-byte blocks with the second one encrypted: that one is copied to target +
    // 4096, the others are queued for target and target + 8192, and one EncryptManyTo call serves
    // both.
    if (source->HasFlag(bfEncrypted)) {
      std::memcpy(target, source->Buffer(), size);
    } else {
      numbers.push_back(source->Number());
      plain.push_back(source->Buffer());
      targets.push_back(target);
    }
    target += size;
  }
  if (!numbers.empty()) cipher().EncryptManyTo(numbers.data(), plain.data(), targets.data(), numbers.size(), size);
}

template <typename CipherOf>
void DecryptBlockWith(CipherOf cipher, const TBlock& source, TBlock& target) {
  // A source that is plain already is copied as it is.
  if (!source.HasFlag(bfEncrypted)) {
    std::memcpy(target.Buffer(), source.Buffer(), target.Size());
  } else {
    cipher().DecryptTo(target.Number(), source.Buffer(), target.Buffer(), target.Size());
  }
  target.ClearFlags(bfEncrypted);
}

// Has a cipher of its own, so another thread can use it without touching the module's. It stays on
// the key it was made with when the module takes a new one; a changed KeyVersion tells the holder.
class TBlockCryptoCopy final : public IBlockCrypto {
 public:
  explicit TBlockCryptoCopy(const Botan::secure_vector<uint8_t>& masterKey) : cipher_(masterKey) {}
  void EncryptBlocksTo(std::span<const TBlock* const> sources, uint8_t* target) override {
    EncryptBlocksWith([this]() -> TBlockCipher& { return cipher_; }, sources, target);
  }
  void DecryptBlockFrom(const TBlock& source, TBlock& target) override {
    DecryptBlockWith([this]() -> TBlockCipher& { return cipher_; }, source, target);
  }

 private:
  TBlockCipher cipher_;
};

}  // namespace

TBCryptoModule::TBCryptoModule() : keys_(std::make_unique<TKeyMaterial>()) {}

TBCryptoModule::~TBCryptoModule() = default;

void TBCryptoModule::FillRandom(uint8_t* buffer, uint16_t length) {
  if (length == 0) return;
  std::memset(buffer, 0, length);
  Botan::system_rng().randomize(buffer, length);
}

void TBCryptoModule::GenerateMasterKey(uint16_t length) {
  if (length != CryptoFormat::kMasterKeySize) throw Err(u"Invalid master key length!");
  Botan::secure_vector<uint8_t> key(length);
  Botan::system_rng().randomize(key.data(), key.size());
  UseMasterKey(key.data(), key.size());
}

// Wraps afresh at each call. The pointer leads into keys_->wrappedKey and is good until the next
// call replaces that vector or the module goes.
const uint8_t* TBCryptoModule::GetWrappedKey() {
  CheckPassphrase();
  if (keys_->masterKey.empty()) throw Err(u"No master key!");
  keys_->wrappedKey = WrapMasterKey(keys_->passphrase, keys_->masterKey);
  return keys_->wrappedKey.data();
}

void TBCryptoModule::SetWrappedKey(const uint8_t* data, uint16_t length) {
  CheckPassphrase();
  if (data == nullptr || length != CryptoFormat::kMasterKeySize)
    throw EFIntegrityException(u"Invalid wrapped key length!");
  // UseMasterKey sits inside the try as well, so a Botan exception from keying the cipher also
  // surfaces as EFIntegrityException.
  try {
    const Botan::secure_vector<uint8_t> key = UnwrapMasterKey(keys_->passphrase, data, length);
    UseMasterKey(key.data(), key.size());
  } catch (const Botan::Exception&) {
    throw EFIntegrityException(u"Could not unwrap the master key!");
  }
}

uint32_t TBCryptoModule::GetKeySize() { return static_cast<uint32_t>(keys_->masterKey.size()); }

void TBCryptoModule::SetPassphrase(const uint8_t* data, uint16_t length) {
  // Dropping the passphrase stops wrapping and unwrapping, while block calls go on with the cipher
  // already keyed.
  if (length == 0) {
    keys_->passphrase.clear();
    return;
  }
  keys_->passphrase.assign(data, data + length);
}

void TBCryptoModule::EncryptBlock(TBlock& block) {
  if (block.HasFlag(bfEncrypted)) return;
  KeyedCipher().Encrypt(block.Number(), block.Buffer(), block.Size());
  block.SetFlags(bfEncrypted);
}

// The cipher is fetched before the copy, so a missing key throws with target untouched. Encryption
// then runs in place in target under target's number, and source keeps its plain text.
void TBCryptoModule::EncryptBlockTo(const TBlock& source, TBlock& target) {
  // A source that is ciphertext already is copied as it is.
  TBlockCipher* cipher = source.HasFlag(bfEncrypted) ? nullptr : &KeyedCipher();
  std::memcpy(target.Buffer(), source.Buffer(), target.Size());
  if (cipher) cipher->Encrypt(target.Number(), target.Buffer(), target.Size());
  target.SetFlags(bfEncrypted);
}

void TBCryptoModule::EncryptBlocksTo(std::span<const TBlock* const> sources, uint8_t* target) {
  EncryptBlocksWith([this]() -> TBlockCipher& { return KeyedCipher(); }, sources, target);
}

void TBCryptoModule::DecryptBlock(TBlock& block) {
  if (!block.HasFlag(bfEncrypted)) return;
  KeyedCipher().Decrypt(block.Number(), block.Buffer(), block.Size());
  block.ClearFlags(bfEncrypted);
}

void TBCryptoModule::DecryptBlockFrom(const TBlock& source, TBlock& target) {
  DecryptBlockWith([this]() -> TBlockCipher& { return KeyedCipher(); }, source, target);
}

std::unique_ptr<IBlockCrypto> TBCryptoModule::NewBlockCrypto() {
  KeyedCipher();
  return std::make_unique<TBlockCryptoCopy>(keys_->masterKey);
}

void TBCryptoModule::CheckPassphrase() const {
  if (keys_->passphrase.empty()) throw Err(u"No passphrase!");
}

// The cipher is keyed before anything changes, so a key it refuses leaves the module as it was.
void TBCryptoModule::UseMasterKey(const uint8_t* key, size_t length) {
  Botan::secure_vector<uint8_t> masterKey(key, key + length);
  auto cipher = std::make_unique<TBlockCipher>(masterKey);
  // The swap leaves the old key in the local vector, whose Botan allocator wipes it on release.
  keys_->masterKey.swap(masterKey);
  blockCipher_ = std::move(cipher);
  // Raised last: the first key gives version 1, and a later one gives a new version even if its
  // bytes are the same.
  keyVersion_.fetch_add(1, std::memory_order_acq_rel);
}

// The reference holds until UseMasterKey puts in another cipher, so block calls fetch it anew.
TBlockCipher& TBCryptoModule::KeyedCipher() {
  if (!blockCipher_) throw Err(u"No master key!");
  return *blockCipher_;
}

}  // namespace EFS
