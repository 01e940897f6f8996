#include "engine/inode.h"

#include "engine/efilesystem.h"
#include "engine/inode_format.h"

namespace EFS {

void TInode::Changing() {
  if (listener_) listener_->InodeChanging(*this);
  state_.unwritten = true;
}

void TInode::SetParent(uint64_t parent) {
  Changing();
  state_.parent = parent;
}

void TInode::SetSize(uint64_t size) {
  Changing();
  state_.size = size;
}

void TInode::SetCreationTime(int32_t time) {
  Changing();
  state_.creationTime = time;
}

void TInode::SetModificationTime(int32_t time) {
  Changing();
  state_.modificationTime = time;
}

void TInode::SetAccessTime(int32_t time) {
  Changing();
  state_.accessTime = time;
}

void TInode::SetAttributes(uint16_t attributes) {
  Changing();
  state_.attributes = attributes;
}

bool TInode::IsDirectory() const { return (state_.attributes & eaDirectory) != 0; }

uint8_t TInode::ExtentFlags() const { return IsDirectory() ? sfJournaled : 0; }

stream_list_t& TInode::ChangeExtents() {
  Changing();
  return state_.extents;
}

void TInode::AppendExtent(const TDataStream& extent) {
  if (state_.extents.size() >= InodeFormat::kMaxExtents) throw TooManyExtentsErr();
  Changing();
  state_.extents.push_back(extent);
}

}  // namespace EFS
