#pragma once
// TFile: an open-file record, through which every access to the data of a file or folder goes.
// A file handle holds one until it is closed; folder operations hold one while they read or
// write a directory file. While it lives it counts in its dentry's open count (the entry is
// busy) and holds a pin on the inode.
#include <cstdint>

namespace EFS {

class TDentry;
class TInode;

class TFile {
 public:
  TFile(TDentry* dentry, uint16_t access, uint16_t flags);
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  TInode* Inode = nullptr;
  uint16_t Access = 0;  // kept for the opener; nothing tests it
  uint16_t Flags = 0;   // kOpenWriteThrough makes the record's writes write-through
  uint64_t Position = 0;
  TDentry* Dentry = nullptr;
  // The record changed the file (size, data or times): its inode is written at release.
  bool Written = false;
};

}  // namespace EFS
