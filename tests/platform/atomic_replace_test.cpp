// Replacing a file on the disk: a failure at any step before the rename leaves the old file as it
// was and no temporary file; a failed folder sync comes with the new file in place.
#include "platform/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace
