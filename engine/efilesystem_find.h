#pragma once
// The state of one open folder listing of TEFilesystem.
namespace EFS {

class TDentry;

struct TFindHandleData {
  TDentry* Folder = nullptr;
  // The entry returned last, whose successor in the folder's list comes next; null before the
  // first. Kept in step when it leaves the list, and when an entry comes back right after it.
  TDentry* Last = nullptr;
};

}  // namespace EFS
