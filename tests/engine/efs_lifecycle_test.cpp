#include <gtest/gtest.h>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

using Names = std::vector<WideString>;

class EfsLifecycle : public TEfsTest {};

TEST_F(EfsLifecycle, AFormattedFileSystemIsMountedAtItsEmptyRoot) {
  EXPECT_TRUE(fs_.IsMounted());
  EXPECT_EQ(fs_.GetCurrentDir(), u"/");
  EXPECT_EQ(List(u"/"), (Names{u".", u".."}));
  EXPECT_EQ(SizeOf(u"/"), 1044u);
}

TEST_F(EfsLifecycle, FilesAndFoldersSurviveARemount) {
  fs_.MakeDir(u"/docs");
  WriteFile(u"/docs/a.txt", "hello");
  Remount();
  EXPECT_EQ(List(u"/docs"), (Names{u".", u"..", u"a.txt"}));
  EXPECT_EQ(ReadFile(u"/docs/a.txt"), "hello");
}

}  // namespace
}  // namespace EFS::Testing
