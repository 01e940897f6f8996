#pragma once
// One row of a folder listing, as the main list, the search, the image viewer and the wizards
// show it. Rows are plain values, copied freely.
#include <QString>
#include <cstdint>

#include "engine/efilesystem.h"

class TFileMan;

struct TFileManRecord {
  // Engine attribute bits; eaDirectory marks a folder.
  uint16_t Attributes = 0;
  // Seconds since 1970-01-01 00:00 UTC.
  int32_t CreationTime = 0;
  int32_t AccessTime = 0;
  int32_t ModificationTime = 0;
  uint64_t Size = 0;
  QString Name;
  // Lower-case, with its dot (".txt"); empty for folders and names without one.
  QString Extension;
  // The translated "File Folder" for folders, the type text of the extension for files.
  QString TypeName;
  // Filled only when a folder other than the current one was listed.
  QString FullPath;
  // The folder that was listed.
  QString Folder;
  // Into the icon cache's image lists; -1 until it is looked up.
  int32_t IconIndex = -1;
  // The file manager that made the row; not owned.
  TFileMan* Owner = nullptr;

  bool IsFolder() const { return (Attributes & EFS::eaDirectory) != 0; }
};

// A row of one engine listing entry: the name, attribute word, times and size copied, the rest
// still to be described.
TFileManRecord MakeRecord(const EFS::EFS_FIND_DATA& entry, TFileMan* owner);

// The lower-cased text from the name's last dot to its end ("archive.TAR.GZ" gives ".gz"); empty
// without a dot, or when a backslash or colon follows the last dot.
QString FileExtension(const QString& name);
