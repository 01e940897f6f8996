#pragma once
// Algorithms and sizes of block encryption and master-key wrapping. Every container on disk
// depends on them: changing one makes existing safes and backups unreadable.
#include <cstddef>

namespace EFS::CryptoFormat {

// Digest of the passphrase: the wrap key, and (over its first half) the wrap IV.
inline constexpr const char* kHashName = "SHA-256";
// Blocks and the wrapped master key alike; the ciphertext has the plaintext's length.
inline constexpr const char* kCipherName = "AES-256/CBC/CTS";
// The block cipher under that mode.
inline constexpr const char* kBlockCipherName = "AES-256";
// Keyed with the master key over the block number; its first bytes are the block's IV.
inline constexpr const char* kBlockIvMacName = "HMAC(SHA-256)";

inline constexpr size_t kMasterKeySize = 32;  // AES-256; the wrapped key has the same size
inline constexpr size_t kCipherBlockSize = 16;
inline constexpr size_t kIvSize = 16;
inline constexpr size_t kBlockIvMacSize = 32;
inline constexpr size_t kBlockNumberSize = 8;  // little-endian

}  // namespace EFS::CryptoFormat
