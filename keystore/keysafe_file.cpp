// The key file on disk: read under an exclusive lock, replaced whole.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "keystore/file_stream.h"
#include "keystore/key_file_format.h"
#include "keystore/keysafe.h"
#include "keystore/stream_errors.h"
#include "keystore/translate.h"
#include "keystore/xdr.h"
#include "platform/fat_attributes.h"
#include "platform/raii.h"

void TKeySafe::Load(Xdr::TStringList& list) {
  const std::string path = Platform::ToUtf8(KeyFilePath);
  lastLoadWasCut_ = false;
  TSysHandleRAII file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Handle() < 0) throw EFOpenError(path, errno);
  struct stat info {};
  if (::fstat(file.Handle(), &info) != 0) throw EFOpenError(path, errno);
  if (S_ISDIR(info.st_mode)) throw EFOpenError(path, EISDIR);
  if (static_cast<uint64_t>(info.st_size) > KeyFile::kMaxFileBytes)
    throw Err(TranslateKeyStoreText("The key file is damaged!"));
  // Nobody else may hold the key file while it is read.
  if (::flock(file.Handle(), LOCK_EX | LOCK_NB) != 0) throw EFOpenError(path, errno);
  TFileStream stream(file.Handle());
  if (!Xdr::TXDRReader(stream).ReadStrings(list)) lastLoadWasCut_ = true;
}

void TKeySafe::Save(const Xdr::TStringList& list) {
  ReplaceFile(
      Platform::ToUtf8(KeyFilePath), [&](TStream& stream) { Xdr::TXDRWriter(stream).WriteStrings(list); },
      Platform::kFatHidden | Platform::kFatSystem, SaveFaultHook);
}

bool TKeySafe::Exists() {
  struct stat info {};
  return ::stat(Platform::ToUtf8(KeyFilePath).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool TKeySafe::Delete() { return ::unlink(Platform::ToUtf8(KeyFilePath).c_str()) == 0; }
