// The file manager object itself: what it holds from the start, its scope guard of operations,
// its buffers, and the order in which it lets go of the engine.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <new>

#include "fileman/progress_raii.h"
#include "fileman/support/gui_application.h"
#include "fileman/support/qt_printers.h"
#include "fileman/support/safe_fixture.h"
#include "fileman/virtual_buf.h"

namespace {

using namespace FileManTesting;

// These tests need no container: each makes its own file manager, with the application object set
// up once for the suite because the icon items are loaded along with it.
class FileManFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

TEST_F(FileManFrameTest, NewFileManHasFolderAndDefaultItemsAndNothingOpen) {
  TFileMan fileMan;
  EXPECT_FALSE(fileMan.Mounted);
  EXPECT_EQ(fileMan.SortMode, 0);
  EXPECT_FALSE(fileMan.LogStream);
  EXPECT_EQ(fileMan.LogHeader.Signature, 0x0034B1EBu);
  EXPECT_FALSE(fileMan.Filesystem->IsMounted());
  EXPECT_EQ(fileMan.KeySafe->Level, TAccessLevel::Undefined);
  EXPECT_GE(fileMan.IconCache.GetDirectoryIconIndex(), 0);
  EXPECT_GE(fileMan.IconCache.GetDefaultIconIndex(), 0);
  EXPECT_NE(fileMan.IconCache.GetDirectoryIconIndex(), fileMan.IconCache.GetDefaultIconIndex());
  EXPECT_EQ(fileMan.IconCache.GetTypeName(QStringLiteral("directory")), QStringLiteral("File Folder"));
  EXPECT_EQ(fileMan.IconCache.GetTypeName(QStringLiteral("default")), QStringLiteral("Regular file"));
}

TEST_F(FileManFrameTest, NoPromptAnswersCancel) {
  TFileMan fileMan;
  // Cancel is returned even though it is not among the buttons offered, so a caller has to handle
  // it whatever it asked for.
  EXPECT_EQ(fileMan.ShowBox(TPromptType::Confirmation, QStringLiteral("?"), TPromptButton::Yes | TPromptButton::No, 0),
            TPromptButton::Cancel);
}

TEST_F(FileManFrameTest, ProgressGuardBracketsTheOperation) {
  TFileMan fileMan;
  QStringList calls;
  fileMan.OnOperationStart = [&](TFileMan* sender, const QString& caption) {
    EXPECT_EQ(sender, &fileMan);
    calls << "start " + caption;
  };
  fileMan.OnOperationEnd = [&](TFileMan* sender) {
    EXPECT_EQ(sender, &fileMan);
    calls << "end";
  };
  {
    TProgressRAII guard(&fileMan, QStringLiteral("Copying Files"));
    calls << "work";
    // Closures assigned during the operation do not change its pair.
    fileMan.OnOperationEnd = nullptr;
  }
  // The end is still reported although its closure was cleared inside the scope, so the guard must
  // hold its own copy, taken when it was made.
  EXPECT_EQ(calls, QStringList({"start Copying Files", "work", "end"}));
}

TEST_F(FileManFrameTest, ProgressGuardEndsAlsoWhenTheOperationFails) {
  TFileMan fileMan;
  int ends = 0;
  fileMan.OnOperationEnd = [&](TFileMan*) { ++ends; };
  try {
    TProgressRAII guard(&fileMan, QStringLiteral("Moving Files"));
    // The throw leaves the scope before the catch block runs, and unwinding destroys the guard,
    // which fires the end handler exactly once.
    throw TFileMan::Err(u"Operation has been cancelled!");
  } catch (const TFileMan::Err&) {
  }
  EXPECT_EQ(ends, 1);
}

TEST_F(FileManFrameTest, ProgressGuardWithoutClosuresFiresNothing) {
  TFileMan fileMan;
  { TProgressRAII guard(&fileMan, QStringLiteral("Deleting")); }
  SUCCEED();
}

TEST_F(FileManFrameTest, AnErrorOfTheEndHandlerReachesTheCaller) {
  TFileMan fileMan;
  fileMan.OnOperationEnd = [](TFileMan*) { throw TFileMan::Err(u"flush failed"); };
  // The guard's destructor has to be declared noexcept(false) for this. Destructors are noexcept
  // by default, and an exception leaving one would end the program through std::terminate.
  EXPECT_THROW({ TProgressRAII guard(&fileMan, QStringLiteral("Copying Files")); }, TFileMan::Err);
  // While the operation's own error leaves, the end handler's error is dropped.
  try {
    TProgressRAII guard(&fileMan, QStringLiteral("Copying Files"));
    // Now the destructor runs during unwinding, where a second exception escaping it would also
    // call std::terminate. It therefore has to swallow the handler's error, and the first one
    // arrives with its message intact.
    throw TFileMan::ENoSpaceErr(u"No more free space available");
  } catch (const TFileMan::ENoSpaceErr& error) {
    EXPECT_EQ(error.Message, u"No more free space available");
  }
}

TEST(VirtualBufTest, ZeroFilledPagesOfTheAskedSize) {
  const TVirtualBuf<uint8_t> buffer(0x400000);
  EXPECT_EQ(buffer.Size(), 0x400000u);
  EXPECT_TRUE(std::all_of(buffer.Data(), buffer.Data() + buffer.Size(), [](uint8_t byte) { return byte == 0; }));
  // Writing the last byte of the 4 MiB shows that the range is writable up to its end.
  buffer.Data()[0x3FFFFF] = 1;
}

TEST(VirtualBufTest, RefusedCommitRaisesInsteadOfGivingNull) {
  // 2^62 bytes exceed what a process can address, so the request is bound to fail.
  EXPECT_THROW(TVirtualBuf<uint8_t>(std::size_t{1} << 62), std::bad_alloc);
}

class FileManEngineLifeTest : public SafeTest {};

TEST_F(FileManEngineLifeTest, DestructorClosesTheLogAndUnmountsFirst) {
  fileMan->OpenLog();
  fileMan->BeginLogSession();
  fileMan->AddLogEntry(loCopy, u"/a", u"/b");
  fileMan->FlushLog();
  // The file manager goes before the container is closed, because closing the log and unmounting
  // still have to write to it.
  fileMan.reset();  // no CloseLog, no Unmount
  container.Close();

  // A clean unmount leaves nothing to recover.
  Mount();
  fileMan->OpenLog();
  EXPECT_EQ(fileMan->LogHeader.NextPosition, 1112u);
}

TEST_F(FileManEngineLifeTest, RecreatedEngineIsFreshAndTheOldOneUnmountedCleanly) {
  fileMan->OpenLog();
  Engine().MakeDir(u"/kept");
  // Kept for comparing addresses; it must not be dereferenced once the engine has been replaced.
  EFS::TEFilesystem* old = fileMan->Filesystem.get();
  fileMan->RecreateFilesystem();
  EXPECT_NE(fileMan->Filesystem.get(), old);
  // The log stream belonged to the old engine and must not outlive it. The new engine starts
  // unmounted, so the caller has to mount it and open the log again.
  EXPECT_FALSE(fileMan->LogStream);
  EXPECT_FALSE(Engine().IsMounted());

  MountEngine();
  // The folder was made through the old engine and is found by the new one, so the replacement
  // lost nothing already done.
  EXPECT_TRUE(Engine().Exists(u"/kept"));
}

}  // namespace
