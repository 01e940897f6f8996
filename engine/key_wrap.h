#pragma once
// The master key encrypted under the passphrase, as it is stored beside the superblock.
// No salt, no iterations and no check value: a wrong passphrase unwraps, without error, to
// other bytes.
#include <botan/secmem.h>

#include <cstddef>
#include <cstdint>

namespace EFS {

Botan::secure_vector<uint8_t> WrapMasterKey(const Botan::secure_vector<uint8_t>& passphrase,
                                            const Botan::secure_vector<uint8_t>& masterKey);
// Raises the library's error for bytes the cipher cannot take.
Botan::secure_vector<uint8_t> UnwrapMasterKey(const Botan::secure_vector<uint8_t>& passphrase, const uint8_t* wrapped,
                                              size_t length);

}  // namespace EFS
