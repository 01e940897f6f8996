/*
 * Converts typed text to code page bytes inside a SecureBytes buffer.
 */
#include "keystore/ansi_secret.h"

std::optional<SecureBytes> ToAnsiSecret(std::u16string_view text, Platform::Unrepresentable mode) {
  // One byte per UTF-16 unit suffices for a single-byte code page; the resize trims any surplus.
  SecureBytes bytes(text.size());
  const auto length = Platform::ToAnsi(text, mode, bytes.data());
  if (!length) return std::nullopt;
  bytes.resize(*length);
  return bytes;
}
