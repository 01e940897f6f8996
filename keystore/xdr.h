#pragma once
// External Data Representation (RFC 4506) of the key file and its entries: 32-bit big-endian
// integers, byte strings counted and padded with zeros to a multiple of four, and string lists
// (a count, then name and value strings in turn).
#include <cstdint>
#include <span>

#include "keystore/secure_bytes.h"
#include "keystore/stream.h"
#include "keystore/string_list.h"

namespace Xdr {

inline constexpr uint32_t kUnitSize = 4;

// Works on a stream that stays the caller's.
class TXDR {
 public:
  explicit TXDR(TStream& stream) : Stream(stream) {}

 protected:
  TStream& Stream;
};

// Failures of the stream pass out as EWriteError.
class TXDRWriter : public TXDR {
 public:
  using TXDR::TXDR;

  void WriteInt(uint32_t value);
  void WriteString(std::span<const uint8_t> bytes);
  void WriteStrings(const TStringList& list);
};

// A read that cannot obtain all its bytes raises EReadError; a string longer than the rest of
// the stream does so before anything is allocated for it.
class TXDRReader : public TXDR {
 public:
  using TXDR::TXDR;

  uint32_t ReadInt();
  SecureBytes ReadString();
  // Appends up to the stored count of pairs to list. A stream that ends early ends the list
  // quietly with the complete pairs read so far; the result says whether all were read.
  bool ReadStrings(TStringList& list);
};

// The XDR image of a list in secure memory, and back.
SecureBytes PackStrings(const TStringList& list);
void UnpackStrings(std::span<const uint8_t> bytes, TStringList& list);

}  // namespace Xdr
