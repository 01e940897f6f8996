#pragma once
// The state of one open folder listing of TEFilesystem.
#include <cstddef>

namespace EFS {

class TDentry;

struct TFindHandleData {
  TDentry* Folder = nullptr;
  // Position in the folder's child list of the next entry to return; kept in step when
  // entries before it leave the list.
  size_t Position = 0;
};

}  // namespace EFS
