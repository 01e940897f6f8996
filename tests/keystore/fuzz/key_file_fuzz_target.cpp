// The key file as read at log-in. The input is read twice: as the file "safe.tvk" itself (the
// XDR list of entries), and as the plaintext of an entry, sealed under the log-in's passphrase
// into each of the four entries of an otherwise sound file, so that the entry's own XDR list is
// reached. Loading and log-in must end in a level or in TKeySafe::Err.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "format_fuzz.h"
#include "keystore/entry_cipher.h"
#include "keystore/key_file_format.h"
#include "keystore/keysafe.h"
#include "keystore/memory_stream.h"
#include "keystore/xdr.h"
#include "platform/wide_string.h"

namespace Kelvane::Testing {
namespace {

const SecureBytes kUsername = ToSecureBytes("fuzz user");
const SecureBytes kPassphrase = ToSecureBytes("fuzz passphrase");

// A folder of this process, removed when it ends.
class TKeyFileFolder {
 public:
  TKeyFileFolder()
      : folder_(std::filesystem::temp_directory_path() / ("kelvane_key_file_fuzz_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~TKeyFileFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path Path() const { return folder_ / KeyFile::kFileName; }

 private:
  std::filesystem::path folder_;
};

const std::filesystem::path& KeyFilePath() {
  static const TKeyFileFolder folder;
  static const std::filesystem::path path = folder.Path();
  return path;
}

void LogIn(std::span<const uint8_t> file) {
  {
    std::ofstream out(KeyFilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  TKeySafe safe;
  safe.KeyFilePath = Platform::FromUtf8(KeyFilePath().string());
  safe.SetUsername(kUsername);
  safe.SetPassphrase(kPassphrase);
  TKeyACL acl;
  try {
    safe.Authenticate(acl);
    RequireFuzz(safe.Level != TAccessLevel::Undefined, "a log-in that opened an entry left no level");
  } catch (const TKeySafe::Err&) {
  }
}

SecureBytes FileOfEntries(std::span<const uint8_t> plaintext) {
  const SecureBytes entry = KeyFile::EncryptEntry(plaintext, kPassphrase);
  TMemoryStream stream;
  Xdr::TXDRWriter writer(stream);
  Xdr::TStringList entries;
  for (const char* name : KeyFile::kEntryNames) entries.Add(name, entry);
  writer.WriteStrings(entries);
  return stream.Bytes();
}

}  // namespace

void RunFormatFuzzInput(std::span<const uint8_t> input) {
  LogIn(input);
  // The cipher takes a plaintext longer than one block.
  if (input.size() > 16) LogIn(FileOfEntries(input));
}

}  // namespace Kelvane::Testing
