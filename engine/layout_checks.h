#pragma once
// The checks a mount makes of the layout a superblock describes before it trusts it. The
// superblock (and its backup copy), both bitmap streams and the journal are reserved blocks:
// each is written by one structure only, and none is ever handed out for new data. A layout
// whose parts overlap would have one structure write over another (a journal record over a
// bitmap page, a bitmap page over an inode record); a reserved block that the block bitmap
// marks free could be allocated to a file, and would be taken into use by the thread that
// writes it (the journal writer writes its blocks while another thread's transaction is open).
namespace EFS {

class TBlockManager;
class TSuperblock;

// Every part lies inside the superblock's blocks, no two parts share a block, and each bitmap
// stream holds a whole bitmap. Raises EFIntegrityException (kJournalNotInUse for a journal that
// passes the end, kLayoutDamaged otherwise). Needs no key: the geometry is read in plain.
void RequireLayoutInside(const TSuperblock& superblock);
// The block bitmap marks every reserved block in use. Raises EFIntegrityException
// (kJournalNotInUse for a journal block, kLayoutNotInUse for another). After
// RequireLayoutInside, with the bitmaps loaded under a key the root folder proved.
void RequireLayoutInUse(TBlockManager& manager);

}  // namespace EFS
