// The key file on disk: read under an exclusive lock, replaced whole.
#include <cerrno>

#include "keystore/file_stream.h"
#include "keystore/key_file_format.h"
#include "keystore/keysafe.h"
#include "keystore/stream_errors.h"
#include "keystore/translate.h"
#include "keystore/xdr.h"
#include "platform/fat_attributes.h"
#include "platform/file_lock.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/host_file.h"
#include "platform/raii.h"

void TKeySafe::Load(Xdr::TStringList& list) {
  const std::string path = Platform::ToUtf8(KeyFilePath);
  // Reset before the first step that can throw, so a failed load does not leave the answer of an
  // earlier one behind.
  lastLoadWasCut_ = false;
  TSysHandleRAII file(Platform::OpenFile(path, Platform::kOpenRead));
  if (file.Handle() < 0) throw EFOpenError(path, errno);
  Platform::TFileStatus info;
  if (const int error = Platform::FileStatus(file.Handle(), info)) throw EFOpenError(path, error);
  // A POSIX system can open a folder for reading, so a successful open does not yet prove this is
  // a file.
  if (info.Kind == Platform::TFileKind::Folder) throw EFOpenError(path, EISDIR);
  // Checked before any parsing; a file of exactly 1048576 bytes still passes, one byte more does
  // not.
  if (static_cast<uint64_t>(info.Size) > KeyFile::kMaxFileBytes)
    throw Err(TranslateKeyStoreText("The key file is damaged!"));
  // Nobody else may hold the key file while it is read.
  if (const int error = Platform::LockExclusive(file.Handle())) throw EFOpenError(path, error);
  // The stream only borrows the descriptor, so file must outlive it.
  TFileStream stream(file.Handle());
  // A false result is not raised as an error: the caller decides whether the pairs that were read
  // are enough.
  if (!Xdr::TXDRReader(stream).ReadStrings(list)) lastLoadWasCut_ = true;
}

// The list is serialised inside the callback, straight into the stream that ReplaceFile supplies.
void TKeySafe::Save(const Xdr::TStringList& list) {
  ReplaceFile(
      Platform::ToUtf8(KeyFilePath), [&](TStream& stream) { Xdr::TXDRWriter(stream).WriteStrings(list); },
      Platform::kFatHidden | Platform::kFatSystem, SaveFaultHook);
}

// A folder of that name counts as absent, in line with Load, which refuses one.
bool TKeySafe::Exists() {
  Platform::TFileStatus info;
  return Platform::PathStatus(Platform::ToUtf8(KeyFilePath), Platform::TLinks::Follow, info) == 0 &&
         info.Kind != Platform::TFileKind::Folder;
}

bool TKeySafe::Delete() { return Platform::RemoveFile(Platform::ToUtf8(KeyFilePath)) == 0; }
