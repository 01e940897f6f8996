// Saving the key file never loses it: a save that fails or is killed at any step leaves the
// previous file whole and openable.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "keystore/atomic_file.h"
#include "keystore/stream_errors.h"
#include "keystore_fixture.h"

namespace {

// Lifts the save hook into public view so that a test can assign it. The hook is called with the
// step about to run and returns an errno value to make that step fail, or 0 to let it go on.
class TFaultyKeySafe : public TKeySafe {
 public:
  using TKeySafe::SaveFaultHook;
};

// SyncFolder is left out: it comes after the rename, when the new file is already in place and the
// previous one can no longer be expected.
const TSaveStep kStepsBeforeRename[] = {TSaveStep::Create, TSaveStep::Write, TSaveStep::Sync, TSaveStep::Rename};

class KeyFileSaveTest : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    StoreAccount();
    // Taken after the account is stored, so later checks compare the file byte for byte with this
    // state.
    before_ = ReadFileBytes(path_);
  }

  // A Public change of passphrase: one save that rewrites the file.
  void ChangePublicPassphrase(TFaultyKeySafe& safe) const {
    TKeyACL current;
    LogIn(safe, current, kUser, kPassphrases[1]);
    TKeyACL changed;
    changed.SetUsername(ToSecureBytes(kUser));
    changed.SetPublicPassphrase(ToSecureBytes("changed"));
    safe.ChangeCredentials(current, changed);
  }

  // Checks the bytes and also a real log-in with the old passphrase.
  void ExpectPreviousFileIntact() const {
    EXPECT_EQ(ReadFileBytes(path_), before_);
    EXPECT_EQ(LevelOf(kUser, kPassphrases[1]), TAccessLevel::Public);
  }

  std::string before_;
};

TEST_F(KeyFileSaveTest, AFailureBeforeTheRenameLeavesThePreviousFile) {
  for (const TSaveStep step : kStepsBeforeRename) {
    TFaultyKeySafe safe;
    safe.SaveFaultHook = [step](TSaveStep at) { return at == step ? EIO : 0; };
    EXPECT_THROW(ChangePublicPassphrase(safe), EStreamError) << static_cast<int>(step);
    ExpectPreviousFileIntact();
    // A save that fails within a running process removes its own temporary file; a killed one
    // cannot.
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path_.string())));
  }
}

// The rename has already happened here, so the save throws although the new passphrase is the
// valid one. An exception alone does not prove that the old credentials still hold.
TEST_F(KeyFileSaveTest, AFailedFolderSyncIsReportedWithTheNewFileInPlace) {
  TFaultyKeySafe safe;
  safe.SaveFaultHook = [](TSaveStep at) { return at == TSaveStep::SyncFolder ? EIO : 0; };
  EXPECT_THROW(ChangePublicPassphrase(safe), EWriteError);
  EXPECT_EQ(LevelOf(kUser, "changed"), TAccessLevel::Public);
}

TEST_F(KeyFileSaveTest, ASaveKilledAtAnyStepLeavesAnOpenableKeyFile) {
  for (const TSaveStep step : kStepsBeforeRename) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TFaultyKeySafe safe;
      safe.SaveFaultHook = [step](TSaveStep at) {
        // Ends the child at once, with no destructors or handlers run, as a kill would. Status 0
        // proves that the step was reached; a save that completes or throws ends in status 1.
        if (at == step) ::_exit(0);
        return 0;
      };
      try {
        ChangePublicPassphrase(safe);
      } catch (...) {
      }
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << static_cast<int>(step);
    ExpectPreviousFileIntact();
  }

  // The temporary file a killed save left behind does not stand in the way of the next one.
  TFaultyKeySafe safe;
  // Logs in with the old passphrase, which works because no killed save reached its rename.
  ChangePublicPassphrase(safe);
  EXPECT_EQ(LevelOf(kUser, "changed"), TAccessLevel::Public);
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path_.string())));
}

TEST_F(KeyFileSaveTest, AWriteTheFileSystemRefusesLeavesThePreviousFile) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow beyond a few bytes: the write fails as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, writing past 16 bytes fails with an error and does not end the
    // process. The limit is set in a child so that the test runner's own files are not affected.
    const rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TFaultyKeySafe safe;
    try {
      ChangePublicPassphrase(safe);
    } catch (const EWriteError&) {
      ::_exit(0);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectPreviousFileIntact();
  EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path_.string())));
}

TEST_F(KeyFileSaveTest, AFailedShredCommitLeavesTheFileAndTheNextLogInRereadsIt) {
  TFaultyKeySafe safe;
  TKeyACL acl;
  LogIn(safe, acl, kUser, kPassphrases[3]);
  safe.SaveFaultHook = [](TSaveStep at) { return at == TSaveStep::Rename ? ENOSPC : 0; };
  EXPECT_THROW(safe.CommitShredSwap(), EFCreateError);
  EXPECT_FALSE(safe.ShredSwapPending());
  // The failed commit drops both the pending swap and the cached entries, so the next log-in
  // starts from the file.
  EXPECT_TRUE(safe.Entries.Empty());
  EXPECT_EQ(ReadFileBytes(path_), before_);

  safe.Authenticate(acl);
  // Still Shred, since the swap never reached the file.
  EXPECT_EQ(safe.Level, TAccessLevel::Shred);
  // A commit without cached entries reads them again.
  safe.SaveFaultHook = nullptr;
  safe.Entries.Clear();
  safe.CommitShredSwap();
  EXPECT_EQ(LevelOf(kUser, kPassphrases[3]), TAccessLevel::Private);
}

TEST_F(KeyFileSaveTest, TheKeyFileIsReadableByItsOwnerOnly) {
  TFaultyKeySafe safe;
  ChangePublicPassphrase(safe);
  EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
