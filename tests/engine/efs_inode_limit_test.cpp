// A file system whose limit of inodes in memory is far below what the folders hold: every call
// that ends above it unloads the folders nothing holds, and each use loads them again. Nothing a
// folder, a file, a handle, a listing or the current folder needs may be lost with them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

constexpr uint32_t kLimit = 4;
constexpr int kFolders = 6;
constexpr int kPerFolder = 12;

TBlockManagerSettings WithInodeLimit() {
  TBlockManagerSettings settings = FastSettings();
  settings.InodeCacheLimit = kLimit;
  return settings;
}

WideString Folder(int folder) { return u"/d" + Platform::FromUtf8(std::to_string(folder)); }
WideString Entry(int folder, const std::string& name) { return Folder(folder) + u"/" + Platform::FromUtf8(name); }
WideString Entry(int folder, int i) { return Entry(folder, "f" + std::to_string(i)); }

std::string Content(int seed, size_t size = 300) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (seed * 31 + i) % 26);
  return bytes;
}

class EfsInodeLimit : public TEfsTest {
 protected:
  EfsInodeLimit() : TEfsTest(8192, WithInodeLimit()) {}

  void SetUp() override {
    TEfsTest::SetUp();
    for (int folder = 0; folder < kFolders; ++folder) {
      fs_.MakeDir(Folder(folder));
      for (int i = 0; i < kPerFolder; ++i) {
        const WideString path = Entry(folder, i);
        model_[path] = Content(folder * 100 + i);
        WriteFile(path, model_[path]);
      }
    }
  }

  // Walks into every folder but the one given, so that each loads and is unloaded again.
  void UseOtherFolders(int except = -1) {
    for (int folder = 0; folder < kFolders; ++folder)
      if (folder != except) fs_.Exists(Entry(folder, 0));
  }

  // Every file of every folder, read by name from a listing of its folder.
  std::map<WideString, std::string> ReadAll() {
    std::map<WideString, std::string> found;
    for (int folder = 0; folder < kFolders; ++folder) {
      for (const WideString& name : List(Folder(folder))) {
        if (name == u"." || name == u"..") continue;
        UseOtherFolders(folder);
        found[Folder(folder) + u"/" + name] = ReadFile(Folder(folder) + u"/" + name);
      }
    }
    return found;
  }

  std::map<WideString, std::string> model_;
};

TEST_F(EfsInodeLimit, UnloadedFoldersListReadAddRemoveAndRenameTheirEntriesAfterLoadingAgain) {
  // The root's entries stay, and those of the folder used last; every other folder was unloaded
  // at the end of a call after its own.
  EXPECT_LE(fs_.InodesInMemory(), static_cast<size_t>(kFolders + 1 + kPerFolder));
  EXPECT_EQ(ReadAll(), model_);

  for (int folder = 0; folder < kFolders; ++folder) {
    const uint64_t directoryBytes = SizeOf(Folder(folder));
    fs_.Remove(Entry(folder, 3));
    model_.erase(Entry(folder, 3));
    UseOtherFolders(folder);
    // The record the removal freed is found again as the folder loads, and taken by the next entry.
    const WideString added = Entry(folder, "added");
    model_[added] = Content(folder + 7000, 5000);
    WriteFile(added, model_[added]);
    EXPECT_EQ(SizeOf(Folder(folder)), directoryBytes) << "folder " << folder;
    UseOtherFolders(folder);
    EXPECT_THROW(WriteFile(added, "", odCreateNew), TEFilesystem::FileExistsErr);
  }
  for (int folder = 0; folder < kFolders; ++folder) {
    const WideString from = Entry(folder, 5);
    const WideString to = Entry((folder + 1) % kFolders, "moved" + std::to_string(folder));
    UseOtherFolders();
    fs_.Rename(from, to);
    model_[to] = model_[from];
    model_.erase(from);
  }
  UseOtherFolders();
  EXPECT_EQ(ReadAll(), model_);
  Remount();
  EXPECT_EQ(ReadAll(), model_);
}

TEST_F(EfsInodeLimit, AFileReadAgainHasTheSizeAndExtentsOfItsLastCommittedChange) {
  // Two files written in turns take every other block: each gets more extents than its record
  // holds, so the rest lie in extent blocks that must be read again as well.
  constexpr int kPieces = 230;
  const WideString first = Entry(0, "first");
  const WideString second = Entry(0, "second");
  std::string firstBytes;
  std::string secondBytes;
  const uint64_t a = fs_.Open(first, 0x2A0, 0, odCreateNew, 0, 0);
  const uint64_t b = fs_.Open(second, 0x2A0, 0, odCreateNew, 0, 0);
  uint64_t moved = 0;
  for (int piece = 0; piece < kPieces; ++piece) {
    const std::string one = Content(piece, 4096);
    const std::string two = Content(piece + 5000, 4096);
    fs_.Write(a, one.data(), one.size(), moved);
    fs_.Write(b, two.data(), two.size(), moved);
    firstBytes += one;
    secondBytes += two;
    if (piece % 50 == 0) UseOtherFolders(0);
  }
  fs_.Close(a);
  fs_.Close(b);
  UseOtherFolders(0);
  EXPECT_EQ(ReadFile(first), firstBytes);
  EXPECT_EQ(ReadFile(second), secondBytes);

  const uint64_t handle = fs_.Open(first, 0x2A0, 0, odOpenExisting, 0, 0);
  fs_.Seek(handle, 0, skEnd);
  const std::string tail = Content(9, 10000);
  fs_.Write(handle, tail.data(), tail.size(), moved);
  fs_.Close(handle);
  firstBytes += tail;
  UseOtherFolders(0);
  EXPECT_EQ(SizeOf(first), firstBytes.size());
  EXPECT_EQ(ReadFile(first), firstBytes);

  const uint64_t cut = fs_.Open(second, 0x2A0, 0, odOpenExisting, 0, 0);
  fs_.SetSize(cut, 5000);
  fs_.Close(cut);
  UseOtherFolders(0);
  EXPECT_EQ(ReadFile(second), secondBytes.substr(0, 5000));
  Remount();
  EXPECT_EQ(ReadFile(first), firstBytes);
  EXPECT_EQ(ReadFile(second), secondBytes.substr(0, 5000));
}

TEST_F(EfsInodeLimit, TimesAndAttributesSurviveTheirInodeBeingDropped) {
  const WideString path = Entry(1, 2);
  const uint64_t handle = fs_.Open(path, 0x2A0, 0, odOpenExisting, 0, 0);
  ASSERT_TRUE(fs_.SetTimes(handle, 1000, 2000, 3000));
  // A write in place leaves the record to the close: the time set before must not come back.
  uint64_t moved = 0;
  fs_.Write(handle, "x", 1, moved);
  efs_time_t creation = 0, access = 0, modification = 0;
  fs_.GetTimesByHandle(handle, &creation, &access, &modification);
  fs_.Close(handle);
  ASSERT_TRUE(fs_.SetAttributes(path, eaHidden));
  UseOtherFolders(1);
  efs_time_t again[3] = {};
  ASSERT_TRUE(fs_.GetTimes(path, &again[0], &again[1], &again[2]));
  EXPECT_EQ(again[0], creation);
  EXPECT_EQ(again[1], access);
  EXPECT_EQ(again[2], modification);
  EXPECT_NE(modification, 3000);
  EXPECT_EQ(fs_.GetAttributes(path), eaHidden | eaFile);
}

TEST_F(EfsInodeLimit, NothingAHandleAListingOrTheCurrentFolderHoldsIsUnloaded) {
  // An open file keeps its folder: its entry still counts the handle, so it cannot be removed.
  const uint64_t handle = fs_.Open(Entry(0, 1), 0x2A0, 0, odOpenExisting, 0, 0);
  UseOtherFolders(0);
  UseOtherFolders(0);
  EXPECT_THROW(fs_.Remove(Entry(0, 1)), TEFilesystem::FileBusyErr);
  uint64_t moved = 0;
  fs_.Seek(handle, 0, skEnd);
  fs_.Write(handle, "more", 4, moved);
  UseOtherFolders(0);
  uint64_t size = 0;
  fs_.GetSize(handle, size);
  EXPECT_EQ(size, model_[Entry(0, 1)].size() + 4);
  fs_.Close(handle);
  model_[Entry(0, 1)] += "more";
  UseOtherFolders(0);
  EXPECT_EQ(ReadFile(Entry(0, 1)), model_[Entry(0, 1)]);

  // A listing goes on where it was, however often the other folders come and go meanwhile.
  std::multiset<WideString> listed;
  EFS_FIND_DATA data;
  const uint64_t listing = fs_.FindFirst(Folder(1), data);
  do {
    listed.insert(data.Name);
    UseOtherFolders(1);
  } while (fs_.FindNext(listing, data));
  fs_.FindClose(listing);
  std::multiset<WideString> expected{u".", u".."};
  for (int i = 0; i < kPerFolder; ++i) expected.insert(u"f" + Platform::FromUtf8(std::to_string(i)));
  EXPECT_EQ(listed, expected);

  // The current folder and the folders above it stay, so relative paths still start there.
  fs_.MakeDir(Folder(2) + u"/inner");
  fs_.ChangeDir(Folder(2) + u"/inner");
  UseOtherFolders();
  WriteFile(u"relative", "made from the current folder");
  UseOtherFolders();
  EXPECT_EQ(fs_.GetCurrentDir(), Folder(2) + u"/inner");
  EXPECT_EQ(ReadFile(Folder(2) + u"/inner/relative"), "made from the current folder");
  EXPECT_EQ(ReadFile(u"../f4"), model_[Entry(2, 4)]);
  fs_.ChangeDir(u"/");
}

TEST_F(EfsInodeLimit, ThreadsInFoldersOfTheirOwnWhileFoldersComeAndGo) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 15; ++round) {
        const WideString path = Entry(t, "t" + std::to_string(round));
        const std::string bytes = Content(t * 1000 + round, 700);
        WriteWholeFile(fs_, path, bytes, odCreateNew);
        if (ReadWholeFile(fs_, path) != bytes) ++mismatches[t];
        if (ReadWholeFile(fs_, Entry(t, round % kPerFolder)) != model_[Entry(t, round % kPerFolder)]) ++mismatches[t];
        if (round % 3 == 0) fs_.Remove(path);
      }
    });
  }
  // Beside them, a thread that lists folders the others work in.
  threads.emplace_back([&] {
    for (int round = 0; round < 30; ++round) {
      EFS_FIND_DATA data;
      const uint64_t listing = fs_.FindFirst(Folder(round % kFolders), data);
      while (fs_.FindNext(listing, data)) {
      }
      fs_.FindClose(listing);
    }
  });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    for (int round = 0; round < 15; ++round)
      EXPECT_EQ(fs_.Exists(Entry(t, "t" + std::to_string(round))), round % 3 != 0) << t << " " << round;
  }
}

}  // namespace
}  // namespace EFS::Testing
