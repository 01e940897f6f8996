#pragma once
// What a file system holds, as the fault harnesses compare it: its folders and its files with
// their bytes, by absolute path. Each file carries an identity that follows it through
// renames, so that a check can tell which file a later write went to.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace EFS {
class TEFilesystem;
}

namespace EFS::Testing {

struct TModelFile {
  uint32_t Id = 0;
  std::string Bytes;
};

struct TTreeModel {
  std::set<std::string> Folders;  // absolute UTF-8 paths, the root not included
  std::map<std::string, TModelFile> Files;
  uint32_t NextId = 0;

  uint64_t TotalBytes() const;
  // Whether the folder holds anything.
  bool HasChildren(const std::string& folder) const;
};

// The absolute path of a name in a folder.
std::string ChildPath(const std::string& folder, const std::string& name);
std::string ParentOf(const std::string& path);

// Lists every folder and reads every file of a mounted file system. Identities are given in
// path order.
TTreeModel ReadTree(TEFilesystem& fs);

// The first difference between two trees in names, kinds and sizes, or "" when there is none.
std::string ShapeDifference(const TTreeModel& expected, const TTreeModel& found);

}  // namespace EFS::Testing
