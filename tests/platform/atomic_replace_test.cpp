// Replacing a file on the disk: a failure at any step before the rename leaves the old file as it
// was and no temporary file; a failed folder sync comes with the new file in place.
#include "platform/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Platform::TAtomicReplace;
using Platform::TReplaceStep;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class AtomicReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kelvane-replace-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::ofstream(target_ = root_ + "/target", std::ios::binary) << "old contents";
    temporary_ = root_ + "/target.tmp";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Runs a whole replacement with the fault hook; the result of the step that failed, or of the
  // last one. Create and Write report their failures as the SyncFolder result cannot.
  Platform::TReplaceResult Replace(const Platform::TReplaceFaultHook& fault,
                                   const std::function<void()>& beforeRename = {}) {
    TAtomicReplace replace(target_, fault);
    if (const int error = replace.Create(temporary_, 0600)) return {TReplaceStep::Create, error};
    const std::string contents = "new contents, longer than the old";
    if (const int error = replace.Write(contents.data(), contents.size())) return {TReplaceStep::Write, error};
    return replace.Commit(beforeRename);
  }

  std::string root_, target_, temporary_;
};

TEST_F(AtomicReplaceTest, NewContentsTakeTheTargetsPlaceForTheOwnerAlone) {
  const Platform::TReplaceResult result = Replace({});
  EXPECT_EQ(result.Error, 0);
  EXPECT_EQ(ReadText(target_), "new contents, longer than the old");
  EXPECT_FALSE(std::filesystem::exists(temporary_));
  struct stat status {};
  ASSERT_EQ(::stat(target_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(AtomicReplaceTest, AFaultBeforeTheRenameLeavesTheOldFileAndNoTemporaryOne) {
  for (const TReplaceStep step :
       {TReplaceStep::Create, TReplaceStep::Write, TReplaceStep::Sync, TReplaceStep::Rename}) {
    const Platform::TReplaceResult result = Replace([step](TReplaceStep at) { return at == step ? EIO : 0; });
    EXPECT_EQ(result.Step, step) << static_cast<int>(step);
    EXPECT_EQ(result.Error, EIO) << static_cast<int>(step);
    EXPECT_EQ(ReadText(target_), "old contents") << static_cast<int>(step);
    EXPECT_FALSE(std::filesystem::exists(temporary_)) << static_cast<int>(step);
  }
}

TEST_F(AtomicReplaceTest, AFailedFolderSyncIsReportedWithTheNewFileInPlace) {
  const Platform::TReplaceResult result =
      Replace([](TReplaceStep at) { return at == TReplaceStep::SyncFolder ? EIO : 0; });
  EXPECT_EQ(result.Step, TReplaceStep::SyncFolder);
  EXPECT_EQ(result.Error, EIO);
  EXPECT_EQ(ReadText(target_), "new contents, longer than the old");
  EXPECT_FALSE(std::filesystem::exists(temporary_));
}

TEST_F(AtomicReplaceTest, AFailureJustBeforeTheRenameLeavesTheOldFile) {
  EXPECT_THROW(Replace({}, [] { throw std::runtime_error("refused"); }), std::runtime_error);
  EXPECT_EQ(ReadText(target_), "old contents");
  EXPECT_FALSE(std::filesystem::exists(temporary_));
}

TEST_F(AtomicReplaceTest, TheTemporaryNameIsNeverTakenOverNorFollowed) {
  std::ofstream(root_ + "/elsewhere") << "not to be touched";
  ASSERT_EQ(::symlink((root_ + "/elsewhere").c_str(), temporary_.c_str()), 0);
  TAtomicReplace replace(target_);
  EXPECT_EQ(replace.Create(temporary_, 0600), EEXIST);
  EXPECT_FALSE(replace.Pending());
  EXPECT_EQ(ReadText(root_ + "/elsewhere"), "not to be touched");
}

TEST_F(AtomicReplaceTest, AKeptTemporaryFileOutlivesTheReplacement) {
  {
    TAtomicReplace replace(target_);
    ASSERT_EQ(replace.Create(temporary_, 0600), 0);
    ASSERT_EQ(replace.Write("partial", 7), 0);
    replace.CloseTemporary();
    EXPECT_TRUE(replace.Pending());
    replace.KeepTemporary();
  }
  EXPECT_EQ(ReadText(temporary_), "partial");
  EXPECT_EQ(ReadText(target_), "old contents");
}

// The bytes of a replacement written in the pieces given, each from memory that starts the given
// bytes after a block boundary, through WriteUncached; and whether any of them passed the cache.
struct TUncachedResult {
  std::string written, read;
  bool uncached = false;
};

TUncachedResult ReplaceUncached(const std::string& folder, const std::vector<size_t>& pieces, size_t memoryShift,
                                const Platform::TReplaceFaultHook& fault = {}) {
  constexpr size_t kBlock = TAtomicReplace::kUncachedBlock;
  TUncachedResult result;
  size_t total = 0;
  for (const size_t piece : pieces) total += piece;
  for (size_t i = 0; i < total; ++i) result.written.push_back(static_cast<char>((i * 7 + i / 4096) % 251));
  const size_t memoryBytes = (total + memoryShift + kBlock) / kBlock * kBlock;
  const std::unique_ptr<char, decltype(&std::free)> memory(static_cast<char*>(std::aligned_alloc(kBlock, memoryBytes)),
                                                           &std::free);
  const std::string target = folder + "/target";
  TAtomicReplace replace(target, fault);
  EXPECT_EQ(replace.Create(folder + "/target.tmp", 0600), 0);
  size_t offset = 0;
  for (const size_t piece : pieces) {
    std::copy_n(result.written.data() + offset, piece, memory.get() + memoryShift);
    EXPECT_EQ(replace.WriteUncached(memory.get() + memoryShift, piece), 0);
    offset += piece;
  }
  EXPECT_EQ(replace.Written(), static_cast<int64_t>(total));
  result.uncached = replace.WroteUncached();
  EXPECT_EQ(replace.Commit().Error, 0);
  result.read = ReadText(target);
  return result;
}

struct TUncachedCase {
  const char* name;
  std::vector<size_t> pieces;
  size_t memoryShift;
  bool uncached;  // on a file system that writes past its cache
};

class UncachedReplaceTest : public AtomicReplaceTest, public ::testing::WithParamInterface<TUncachedCase> {};

// Whole blocks pass the cache only from a block boundary of the file and of memory; the bytes are
// the same whichever way each piece went.
TEST_P(UncachedReplaceTest, EveryByteArrivesPastTheCacheOrThroughIt) {
  const TUncachedCase& sample = GetParam();
  const TUncachedResult result = ReplaceUncached(root_, sample.pieces, sample.memoryShift);
  EXPECT_EQ(result.read, result.written);
  EXPECT_FALSE(std::filesystem::exists(temporary_));
  EXPECT_EQ(result.uncached, sample.uncached);
}

constexpr size_t kBlock = TAtomicReplace::kUncachedBlock;

INSTANTIATE_TEST_SUITE_P(
    Pieces, UncachedReplaceTest,
    ::testing::Values(TUncachedCase{"BlocksAndATail", {3 * kBlock + 1000}, 0, true},
                      TUncachedCase{"ChunksAndAShortLastOne", {8 * kBlock, 8 * kBlock, 2 * kBlock + 123}, 0, true},
                      TUncachedCase{"ATailBelowOneBlock", {8 * kBlock, 511}, 0, true},
                      TUncachedCase{"AnUnevenStartKeepsTheRestInTheCache", {100, 8 * kBlock, 8 * kBlock}, 0, false},
                      TUncachedCase{"LessThanABlock", {1000}, 0, false},
                      TUncachedCase{"MemoryOffABlockBoundary", {8 * kBlock + 5}, 16, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file system that refuses to write past its cache: the same pieces all go through it, byte
// for byte. The refusal is simulated here; older kernels' tmpfs refuses it for real below.
TEST_F(AtomicReplaceTest, UncachedWritesFallBackToTheCacheWhereTheyAreRefused) {
  const TUncachedResult result =
      ReplaceUncached(root_, {8 * kBlock, 8 * kBlock, 3 * kBlock + 77}, 0,
                      [](TReplaceStep at) { return at == TReplaceStep::OpenUncached ? EINVAL : 0; });
  EXPECT_FALSE(result.uncached);
  EXPECT_EQ(result.read, result.written);
  EXPECT_FALSE(std::filesystem::exists(temporary_));
}

TEST(AtomicReplaceUncached, FallsBackToTheCacheWhereTmpfsRefusesODirect) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no tmpfs at /dev/shm";
  std::string pattern = "/dev/shm/kelvane-replace-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const TUncachedResult result = ReplaceUncached(pattern, {8 * kBlock, 8 * kBlock, 3 * kBlock + 77}, 0);
  std::filesystem::remove_all(pattern);
  if (result.uncached) GTEST_SKIP() << "this kernel's tmpfs takes O_DIRECT";
  EXPECT_EQ(result.read, result.written);
}

}  // namespace
