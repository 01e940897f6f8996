/*
 * Reads a mounted file system into a TTreeModel and answers questions about such trees. ReadTree
 * starts ReadFolder at the root, which lists a folder, descends into its subfolders and has
 * ReadWhole fetch each file's bytes. Paths start with a slash and, but for the root, do not end
 * with one; ChildPath builds them so, and HasChildren and ParentOf count on it.
 */
#include "tree_model.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/efilesystem.h"
#include "platform/wide_string.h"

namespace EFS::Testing {

namespace {

constexpr uint64_t kReadChunk = 256 * 1024;

std::string ReadWhole(TEFilesystem& fs, const WideString& path) {
  const uint64_t handle = fs.Open(path, 0x2A0, 0, odOpenExisting, 0, 0);
  std::string bytes;
  try {
    std::string chunk(kReadChunk, '\0');
    uint64_t read = 0;
    while (fs.Read(handle, chunk.data(), chunk.size(), read)) bytes.append(chunk.data(), read);
  } catch (...) {
    // The handle must not stay open when a read fails, and the error still goes on to the caller.
    fs.Close(handle);
    throw;
  }
  // Stands outside the try block, so that an error from this call cannot lead to a second Close of
  // the same handle.
  fs.Close(handle);
  return bytes;
}

void ReadFolder(TEFilesystem& fs, const std::string& folder, TTreeModel& tree) {
  std::vector<std::pair<std::string, bool>> entries;
  EFS_FIND_DATA data;
  const uint64_t listing = fs.FindFirst(Platform::FromUtf8(folder), data);
  do {
    // In a do-while loop, continue goes on to the condition, so FindNext still runs. Without this
    // skip the recursion would follow "." into the same folder without end.
    if (data.Name == u"." || data.Name == u"..") continue;
    entries.emplace_back(Platform::ToUtf8(data.Name), (data.Attributes & eaDirectory) != 0);
  } while (fs.FindNext(listing, data));
  fs.FindClose(listing);

  // Sorting makes the identities independent of the order of the listing. A folder's files are
  // numbered where the folder stands: with a folder "a" holding "z" beside a file "a.txt", "/a/z"
  // gets its number before "/a.txt".
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, isFolder] : entries) {
    const std::string path = ChildPath(folder, name);
    if (isFolder) {
      tree.Folders.insert(path);
      ReadFolder(fs, path, tree);
    } else {
      tree.Files[path] = TModelFile{tree.NextId++, ReadWhole(fs, Platform::FromUtf8(path))};
    }
  }
}

}  // namespace

uint64_t TTreeModel::TotalBytes() const {
  uint64_t total = 0;
  for (const auto& [path, file] : Files) total += file.Bytes.size();
  return total;
}

// Paths below a folder sort directly after its prefix, so looking at the first path past it in
// each container is enough. For "/a" the prefix is "/a/": "/a.txt" sorts before it, "/a/b" right
// after it, and "/ab" comes later and fails the test.
bool TTreeModel::HasChildren(const std::string& folder) const {
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  auto below = [&prefix](const std::string& path) { return path.starts_with(prefix); };
  const auto folderAfter = Folders.upper_bound(prefix);
  const auto fileAfter = Files.upper_bound(prefix);
  return (folderAfter != Folders.end() && below(*folderAfter)) || (fileAfter != Files.end() && below(fileAfter->first));
}

std::string ChildPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/a/b" gives "/a", while "/a" and "/" both give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

TTreeModel ReadTree(TEFilesystem& fs) {
  TTreeModel tree;
  ReadFolder(fs, "/", tree);
  return tree;
}

// Folders are compared before files, so a folder that turned into a file is reported as a missing
// folder. Identities and the bytes themselves are not compared: two files of equal size count as
// the same.
std::string ShapeDifference(const TTreeModel& expected, const TTreeModel& found) {
  for (const std::string& folder : expected.Folders)
    if (!found.Folders.contains(folder)) return "folder " + folder + " is missing";
  for (const std::string& folder : found.Folders)
    if (!expected.Folders.contains(folder)) return "folder " + folder + " should not exist";
  for (const auto& [path, file] : expected.Files) {
    const auto other = found.Files.find(path);
    if (other == found.Files.end()) return "file " + path + " is missing";
    if (other->second.Bytes.size() != file.Bytes.size())
      return "file " + path + " holds " + std::to_string(other->second.Bytes.size()) + " bytes, not " +
             std::to_string(file.Bytes.size());
  }
  for (const auto& [path, file] : found.Files)
    if (!expected.Files.contains(path)) return "file " + path + " should not exist";
  return "";
}

}  // namespace EFS::Testing
