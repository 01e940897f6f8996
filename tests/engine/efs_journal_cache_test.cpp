// A journal cache far smaller than the metadata in use: committed blocks whose groups are home
// are dropped and read again, and nothing a folder, a file or a rollback needs is lost with them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

TBlockManagerSettings WithJournalCache(uint32_t blocks) {
  TBlockManagerSettings settings = FastSettings();
  settings.Journal.CacheBlockLimit = blocks;
  // Small groups, so that many are written home while the workload goes on.
  settings.Journal.GroupBlockLimit = 8;
  return settings;
}

class EfsJournalCache : public TEfsTest {
 protected:
  EfsJournalCache() : TEfsTest(kEfsDefaultBlocks, WithJournalCache(4)) {}

  std::map<WideString, std::string> ListFolder(const WideString& folder) {
    std::map<WideString, std::string> found;
    EFS_FIND_DATA data;
    const uint64_t listing = fs_.FindFirst(folder, data);
    do {
      if (data.Name != u"." && data.Name != u"..")
        found[folder + u"/" + data.Name] = ReadFile(folder + u"/" + data.Name);
    } while (fs_.FindNext(listing, data));
    fs_.FindClose(listing);
    return found;
  }
  std::map<WideString, std::string> ListAll() {
    std::map<WideString, std::string> all;
    for (int folder = 0; folder < kFolders; ++folder) all.merge(ListFolder(Folder(folder)));
    return all;
  }
  static WideString Folder(int i) { return u"/d" + Platform::FromUtf8(std::to_string(i)); }

  static constexpr int kFolders = 6;
};

TEST_F(EfsJournalCache, FoldersAndFilesReadBackWhileTheirBlocksComeAndGo) {
  std::map<WideString, std::string> model;
  for (int folder = 0; folder < kFolders; ++folder) fs_.MakeDir(Folder(folder));
  for (int i = 0; i < 240; ++i) {
    const WideString path = Folder(i % kFolders) + u"/f" + Platform::FromUtf8(std::to_string(i));
    model[path] = std::string(100 + i * 3, static_cast<char>('a' + i % 26));
    WriteFile(path, model[path]);
  }
  // Renames across folders and removals, each reading folders the cache may have dropped.
  for (int i = 0; i < 240; i += 3) {
    const WideString from = Folder(i % kFolders) + u"/f" + Platform::FromUtf8(std::to_string(i));
    const WideString to = Folder((i + 1) % kFolders) + u"/r" + Platform::FromUtf8(std::to_string(i));
    fs_.Rename(from, to);
    model[to] = model[from];
    model.erase(from);
  }
  for (int i = 1; i < 240; i += 5) {
    if (i % 3 == 0) continue;  // renamed already
    const WideString path = Folder(i % kFolders) + u"/f" + Platform::FromUtf8(std::to_string(i));
    fs_.Remove(path);
    model.erase(path);
  }
  EXPECT_EQ(ListAll(), model);
  Remount();
  EXPECT_EQ(ListAll(), model);
}

TEST_F(EfsJournalCache, ARollbackAfterTheCacheDroppedBlocksRestoresTheCommittedBitmaps) {
  std::map<WideString, std::string> model;
  for (int folder = 0; folder < kFolders; ++folder) fs_.MakeDir(Folder(folder));
  for (int i = 0; i < 60; ++i) {
    const WideString path = Folder(i % kFolders) + u"/f" + Platform::FromUtf8(std::to_string(i));
    model[path] = std::string(500, static_cast<char>('A' + i % 26));
    WriteFile(path, model[path]);
  }
  // A file larger than the container holds: its write fails and its transaction rolls back.
  const std::string tooLarge(kEfsDefaultBlocks * 4096, 'z');
  const uint64_t handle = fs_.Open(Folder(0) + u"/large", 0x2A0, 0, odCreateNew, 0, 0);
  uint64_t written = 0;
  EXPECT_THROW(fs_.Write(handle, tooLarge.data(), tooLarge.size(), written), EFException);
  fs_.Close(handle);
  fs_.Remove(Folder(0) + u"/large");
  EXPECT_EQ(ListAll(), model);
  // The space the failed write took is free again: as large a file as before fits once more.
  WriteFile(Folder(1) + u"/after", std::string(1 << 20, 'q'));
  model[Folder(1) + u"/after"] = std::string(1 << 20, 'q');
  Remount();
  EXPECT_EQ(ListAll(), model);
}

}  // namespace
}  // namespace EFS::Testing
