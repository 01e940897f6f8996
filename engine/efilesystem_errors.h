#pragma once
// The errors that callers of the file-system API catch, as TEFilesystem::Err and its
// subclasses, with every message the file system raises. Callers show the messages untranslated.
#include "engine/efexception.h"

namespace EFS::FilesystemErrors {

// Messages of TEFilesystem::Err itself.
inline constexpr char16_t kNullDirectoryEntry[] = u"Null directory entry!";
inline constexpr char16_t kNoDataStreamLeft[] = u"No data stream left!";
inline constexpr char16_t kNullDirectStream[] = u"Null direct stream detected while reading file!";
inline constexpr char16_t kBadBlockSize[] = u"Block size must be a multiple of 1024!";
inline constexpr char16_t kBadContainerSize[] =
    u"Container size must be larger than and the multiple of the block size!";
inline constexpr char16_t kFolderOrFileExists[] = u"Folder or file with this name already exists!";
inline constexpr char16_t kRootCannotMove[] = u"Root directory cannot be moved or renamed!";
inline constexpr char16_t kDestinationMissing[] = u"Destination directory does not exist!";
inline constexpr char16_t kMoveIntoItself[] = u"Cannot move folder into itself!";
inline constexpr char16_t kDestinationNameInvalid[] = u"Destination name is invalid!";
inline constexpr char16_t kNoFilesFound[] = u"No files found!";
inline constexpr char16_t kOutOfRange[] = u"Size or byte count is out of range!";
inline constexpr char16_t kInvalidDisposition[] = u"Invalid disposition!";
// EFIntegrityExceptions: a damaged directory file names a folder inside itself.
inline constexpr char16_t kFolderLoop[] = u"Directory entry refers back to its own folder!";
// ...or an inode that another entry names.
inline constexpr char16_t kNamedTwice[] = u"Two directory entries name the same file!";
// ...and a block bitmap that offers the journal's blocks for new data.
inline constexpr char16_t kJournalNotInUse[] = u"The journal's blocks are not marked in use!";
// ...or the other blocks the layout reserved: the superblocks and the bitmaps.
inline constexpr char16_t kLayoutNotInUse[] = u"The file system's reserved blocks are not marked in use!";
// ...and a layout whose parts overlap, pass the container's end or hold too short a bitmap.
inline constexpr char16_t kLayoutDamaged[] = u"The file system's layout is damaged!";

inline constexpr char16_t kInvalidPath[] = u"Invalid path or filename!";
inline constexpr char16_t kNoFreeSpace[] = u"No free space available!";
inline constexpr char16_t kNoContainer[] = u"Container is not supplied!";
inline constexpr char16_t kRecovered[] = u"The file system has been recovered from the last crash!";
inline constexpr char16_t kNotRecovered[] = u"The file system was not able to recover from the last crash!";
inline constexpr char16_t kNotADirectory[] = u"Not a directory!";
inline constexpr char16_t kNotARegularFile[] = u"Not a regular file!";
inline constexpr char16_t kNoSuchFile[] = u"No such file or directory!";
inline constexpr char16_t kInvalidHandle[] = u"Invalid handle!";
inline constexpr char16_t kFileExists[] = u"File already exists!";
inline constexpr char16_t kDestinationExists[] = u"Destination directory or file already exists!";
inline constexpr char16_t kFileBusy[] = u"File is in use!";
inline constexpr char16_t kDirNotEmpty[] = u"Directory is not empty!";

class Err : public EFException {
 public:
  using EFException::EFException;
};

class PathErr : public Err {
 public:
  PathErr() : Err(kInvalidPath) {}
};

class NoSpaceErr : public Err {
 public:
  NoSpaceErr() : Err(kNoFreeSpace) {}
};

class IOErr : public Err {
 public:
  IOErr() : Err(kNoContainer) {}
};

// A notice more than a failure: the mount that raises it has completed.
class RecoverErr : public Err {
 public:
  using Err::Err;
};

class InvalidFileErr : public Err {
 public:
  using Err::Err;
};

class NoSuchFileErr : public Err {
 public:
  NoSuchFileErr() : Err(kNoSuchFile) {}
};

class InvalidHandleErr : public Err {
 public:
  InvalidHandleErr() : Err(kInvalidHandle) {}
};

class FileExistsErr : public Err {
 public:
  using Err::Err;
};

class FileBusyErr : public Err {
 public:
  FileBusyErr() : Err(kFileBusy) {}
};

class DirNotEmptyErr : public Err {
 public:
  DirNotEmptyErr() : Err(kDirNotEmpty) {}
};

}  // namespace EFS::FilesystemErrors
