/*
 * Turns stream calls into calls on one file-system handle, opened by the constructor and closed by
 * the handle guard. Read and Write pass no offset: they rely on the position kept with the handle.
 * The 32-bit overloads widen their arguments and go through the 64-bit ones.
 */
#include "engine/efstream.h"

namespace EFS {

uint64_t TEFStream::OpenHandle(const WideString& path, uint16_t mode, TEFilesystem* filesystem) {
  if (mode == fmCreate) return filesystem->Open(path, 0, 0, odCreateNew, eaFile, 0);
  return filesystem->Open(path, 0, 0, odOpenExisting, 0, 0);
}

TEFStream::TEFStream(const WideString& path, uint16_t mode, TEFilesystem* filesystem)
    : filesystem_(filesystem), handle_(filesystem, OpenHandle(path, mode, filesystem)) {}

int32_t TEFStream::Read(void* buffer, int32_t count) {
  uint64_t read = 0;
  filesystem_->Read(Handle(), buffer, static_cast<uint64_t>(static_cast<int64_t>(count)), read);
  return static_cast<int32_t>(read);
}

int32_t TEFStream::Write(const void* buffer, int32_t count) {
  uint64_t written = 0;
  filesystem_->Write(Handle(), buffer, static_cast<uint64_t>(static_cast<int64_t>(count)), written);
  return static_cast<int32_t>(written);
}

int64_t TEFStream::Seek(int64_t offset, TSeekOrigin origin) {
  uint32_t engineOrigin = skCurrent;
  if (origin == TSeekOrigin::soBeginning) engineOrigin = skBegin;
  if (origin == TSeekOrigin::soEnd) engineOrigin = skEnd;
  return static_cast<int64_t>(filesystem_->Seek(Handle(), offset, engineOrigin));
}

// An origin other than soFromBeginning or soFromEnd counts as current. A position of 4294967301
// comes back as 5.
int32_t TEFStream::Seek(int32_t offset, uint16_t origin) {
  TSeekOrigin wide = TSeekOrigin::soCurrent;
  if (origin == soFromBeginning) wide = TSeekOrigin::soBeginning;
  if (origin == soFromEnd) wide = TSeekOrigin::soEnd;
  return static_cast<int32_t>(Seek(static_cast<int64_t>(offset), wide));
}

void TEFStream::SetSize(int64_t size) { filesystem_->SetSize(Handle(), static_cast<uint64_t>(size)); }

// The cast selects the 64-bit overload; without it this method would call itself without end.
void TEFStream::SetSize(int32_t size) { SetSize(static_cast<int64_t>(size)); }

// Measures by moving the handle's real position to the end and back, so no other call on the
// handle may come between the three seeks.
int64_t TEFStream::Size() {
  const int64_t position = Seek(int64_t{0}, TSeekOrigin::soCurrent);
  const int64_t size = Seek(int64_t{0}, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

int64_t TEFStream::Position() { return Seek(int64_t{0}, TSeekOrigin::soCurrent); }

}  // namespace EFS
