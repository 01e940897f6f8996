/*
 * Registers an open with the dentry and the inode on construction and undoes both in reverse order
 * on destruction.
 */
#include "engine/open_file.h"

#include "engine/dentry.h"
#include "engine/inode.h"

namespace EFS {

TFile::TFile(TDentry* dentry, uint16_t access, uint16_t flags)
    : Inode(dentry->Inode()), Access(access), Flags(flags), Dentry(dentry) {
  Inode->Pin();
  Dentry->AddOpen();
}

TFile::~TFile() {
  Dentry->DropOpen();
  Inode->Unpin();
}

}  // namespace EFS
