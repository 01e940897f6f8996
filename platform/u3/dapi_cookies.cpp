// Cookies of the simulated device API: small texts and byte strings stored under two keys in
// the device folder (<name>.cookies/<hex key 1>/<hex key 2>.text or .bin).
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/atomic_replace.h"
#include "platform/file_names.h"
#include "platform/u3/dapi.h"
#include "platform/u3/simulator_state.h"
#include "platform/wide_string.h"

using namespace U3;
using namespace U3::Sim;
namespace fs = std::filesystem;

namespace {

// The longest name is that of a staged text cookie: 240 digits and ".text.new" make 249
// characters, under the usual limit of 255.
constexpr std::size_t kMaxKeyBytes = 120;  // two hex digits a byte stay within a file name
constexpr std::uintmax_t kMaxCookieBytes = 16 * 1024 * 1024;

enum class Kind { Text, Binary };

// Makes a file name of whatever bytes a key holds: "a/b" becomes "612f62", so a slash cannot add a
// folder. Different keys give different names, even where the file system ignores case.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, since a negative char would index before the table.
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

// The file of the cookie, or a failure code for bad keys or a device not plugged in.
HRESULT CookiePath(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2, Kind kind, fs::path& path) {
  if (!key1 || !key2 || !*key1 || !*key2) return E_INVALID_ARG;
  const std::string first = Platform::ToUtf8(key1);
  const std::string second = Platform::ToUtf8(key2);
  // Measured after the conversion to UTF-8: 40 characters of three bytes each just fit, 41 do not.
  if (first.size() > kMaxKeyBytes || second.size() > kMaxKeyBytes) return E_INVALID_ARG;
  PluggedDevice plugged;
  DeviceDescription description;
  // Turns the handle into the folder and name that the path is built from; the description is not
  // used here.
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  path = fs::path(plugged.folder) / (plugged.name + kCookiesSuffix) / Hex(first) /
         (Hex(second) + (kind == Kind::Text ? ".text" : ".bin"));
  return S_OK;
}

HRESULT ReadCookie(const fs::path& path, std::string& bytes) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  // A file whose size cannot be had counts as a missing cookie, while trouble after this point is
  // E_COMM.
  if (error) return E_DATA_NOT_FOUND;
  if (size > kMaxCookieBytes) return E_COMM;
  std::ifstream file(path, std::ios::binary);
  bytes.assign(static_cast<std::size_t>(size), '\0');
  // Fails when the file has become shorter than the size just measured. An empty cookie passes, as
  // reading zero bytes from an open file succeeds.
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) return E_COMM;
  return S_OK;
}

// A cookie is replaced whole: it is old or new after a crash, never half.
HRESULT WriteCookie(const fs::path& path, const void* bytes, std::size_t size) {
  if (size > kMaxCookieBytes) return E_INVALID_ARG;
  std::error_code error;
  // The first cookie under a key 1 creates its folder; folders that exist already are no error.
  fs::create_directories(path.parent_path(), error);
  if (error) return E_COMM;
  // Beside the target, so both names are on one file system.
  const std::string staged = path.string() + ".new";
  Platform::RemoveFile(staged);  // left by a write that did not finish
  Platform::TAtomicReplace replace(path.string());
  if (replace.Create(staged, 0600) != 0 || replace.Write(bytes, size) != 0) return E_COMM;
  return replace.Commit().Error == 0 ? S_OK : E_COMM;
}

}  // namespace

HRESULT dapiReadTextCookie(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2, char16_t* buffer,
                           std::uint32_t* length) {
  // An injected fault is answered before the arguments are looked at. It is looked up by the
  // function's own name, so renaming the function changes the name a fault must be set for.
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!length) return E_INVALID_ARG;
  fs::path path;
  if (const HRESULT result = CookiePath(device, key1, key2, Kind::Text, path); Failed(result)) return result;
  std::string bytes;
  if (const HRESULT result = ReadCookie(path, bytes); Failed(result)) return result;
  const std::u16string text = Platform::FromUtf8(bytes);
  // One more for the closing NUL: "abc" needs 4 units. The size limit in ReadCookie keeps the
  // count well inside 32 bits.
  const auto needed = static_cast<std::uint32_t>(text.size() + 1);
  if (!buffer || *length < needed) {
    *length = needed;
    return E_BUFFER_TOO_SMALL;
  }
  // c_str() ends in a NUL, so copying the needed units brings it along.
  std::memcpy(buffer, text.c_str(), needed * sizeof(char16_t));
  *length = needed;
  return S_OK;
}

HRESULT dapiWriteTextCookie(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2, const char16_t* text) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!text) return E_INVALID_ARG;
  fs::path path;
  if (const HRESULT result = CookiePath(device, key1, key2, Kind::Text, path); Failed(result)) return result;
  // Stored as UTF-8 without the NUL, which reading adds again.
  const std::string bytes = Platform::ToUtf8(text);
  return WriteCookie(path, bytes.data(), bytes.size());
}

HRESULT dapiReadBinaryCookie(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2, unsigned char* buffer,
                             std::uint32_t* length) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!length) return E_INVALID_ARG;
  fs::path path;
  if (const HRESULT result = CookiePath(device, key1, key2, Kind::Binary, path); Failed(result)) return result;
  std::string bytes;
  if (const HRESULT result = ReadCookie(path, bytes); Failed(result)) return result;
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  // An empty cookie read into a buffer gives S_OK and length 0; without a buffer it still answers
  // E_BUFFER_TOO_SMALL, with 0 as the length needed.
  if (!buffer || *length < needed) {
    *length = needed;
    return E_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, bytes.data(), needed);
  *length = needed;
  return S_OK;
}

HRESULT dapiWriteBinaryCookie(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2,
                              const unsigned char* bytes, std::uint32_t length) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  // A null pointer is accepted with length 0, which stores an empty cookie.
  if (!bytes && length) return E_INVALID_ARG;
  fs::path path;
  if (const HRESULT result = CookiePath(device, key1, key2, Kind::Binary, path); Failed(result)) return result;
  return WriteCookie(path, bytes, length);
}

// A text and a binary cookie may stand under the same keys as separate files; this removes both
// and succeeds if either was there.
HRESULT dapiDeleteCookie(DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  fs::path text;
  fs::path binary;
  if (const HRESULT result = CookiePath(device, key1, key2, Kind::Text, text); Failed(result)) return result;
  // The call above has checked the keys. Should this one fail, the path stays empty and the
  // removal below finds nothing.
  CookiePath(device, key1, key2, Kind::Binary, binary);
  std::error_code error;
  // Both removals run before the results are joined, since || would skip the second after a
  // success.
  const bool removedText = fs::remove(text, error);
  const bool removedBinary = fs::remove(binary, error);
  return removedText || removedBinary ? S_OK : E_DATA_NOT_FOUND;
}
