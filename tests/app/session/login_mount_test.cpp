// Log-in and mount by level through the real log-in dialog over a safe made by the first run.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "engine/efexception.h"
#include "keystore/ui/login.h"

namespace SessionTesting {
namespace {

// SetUp makes a safe and, as Admin, puts one file in the root and one in each level's folder, so
// every log-in that follows has something to see or to miss. The tests then compare what a log-in
// lists with what it leaves on disk: the key entries, the mounted flag and the raw bytes of both
// files. LogIn() gives a window or null with LastError set; the test of a damaged safe calls
// LoginAndMount() itself because it needs the window after the failure.
class LoginMountTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ConfigureSafe(MinimumSafeMegabytes());
    auto admin = LogIn(kUser, kAdmin);
    ASSERT_TRUE(admin);
    PutFile(*admin, u"/top.txt");
    PutFile(*admin, u"/Public/public.txt");
    PutFile(*admin, u"/Private/private.txt");
    CloseWithYes(*admin);
    answerer.ForgetAsked();
  }
};

TEST_F(LoginMountTest, EachLevelSeesWhatItMayAndTheAdminCommandsOnlyAtAdmin) {
  struct Case {
    const char* passphrase;
    TAccessLevel level;
    QStringList names;
  } cases[] = {
      {kAdmin, TAccessLevel::Admin, {"Private", "Public", "top.txt"}},
      {kPublic, TAccessLevel::Public, {"public.txt"}},
      {kPrivate, TAccessLevel::Private, {"private.txt"}},
  };
  // The three log-ins share one safe one after the other, so each must be closed before the next.
  // Public and Private list the contents of their own folder as if it were the root, which is why
  // "public.txt" appears without a path and top.txt is missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passphrase);
    auto main = LogIn(kUser, c.passphrase);
    ASSERT_TRUE(main) << LastError.toStdString();
    EXPECT_EQ(main->FileMan->KeySafe->Level, c.level);
    EXPECT_TRUE(main->FileMan->Mounted);
    // The flag is read from the container file: 1 while the safe is mounted and 0 after a proper
    // close, as checked at the end of the loop.
    EXPECT_EQ(MountedFlagOnDisk(), 1);
    EXPECT_EQ(ListedNames(*main), c.names);
    // At Public this would otherwise climb from /Public to the root and reveal top.txt and the
    // other level's folder.
    main->FileMan->ChangeDir("..");
    EXPECT_EQ(ListedNames(*main), c.names) << "\"..\" stays in the level's folder";
    const bool admin = c.level == TAccessLevel::Admin;
    for (QAction* item : {main->miAuditLog, main->miFormat, main->acResize}) {
      EXPECT_EQ(item->isVisible(), admin) << item->objectName().toStdString();
    }
    EXPECT_EQ(main->CanOfferReformat(), admin);
    EXPECT_TRUE(main->miChangePass->isEnabled());
    CloseWithYes(*main);
    EXPECT_EQ(MountedFlagOnDisk(), 0);
  }
}

// Both files are compared byte for byte with copies taken before the attempts, so even a rewrite
// that leaves the safe usable would be noticed.
TEST_F(LoginMountTest, AWrongPassphraseFailsAndChangesNoByte) {
  const QByteArray keyFile = Contents(TfmMain::GetKeyFileName());
  const QByteArray container = Contents(TfmMain::GetContainerFileName());
  EXPECT_FALSE(LogIn(kUser, "not a passphrase"));
  EXPECT_EQ(LastError, "Authentication has failed!");
  // The passphrase is right but the name is not: both are needed to log in.
  EXPECT_FALSE(LogIn("bob", kAdmin));
  EXPECT_EQ(Contents(TfmMain::GetKeyFileName()), keyFile);
  EXPECT_EQ(Contents(TfmMain::GetContainerFileName()), container);
}

TEST_F(LoginMountTest, AShredLogInLeavesAnEmptySafeAndItsPassphraseOpensPrivateFromThenOn) {
  // Taken before the log-in, because it is the log-in and not a later step that swaps the entries.
  const Xdr::TStringList before = KeyEntries();
  auto shred = LogIn(kUser, kShred);
  ASSERT_TRUE(shred) << LastError.toStdString();
  EXPECT_EQ(ListedNames(*shred), QStringList{});
  CloseWithYes(*shred);

  const Xdr::TStringList after = KeyEntries();
  EXPECT_TRUE(*after.Find("0") == *before.Find("0") && *after.Find("1") == *before.Find("1"));
  // Entries "2" and "3" trade places: what was in "3", the Shred entry, now sits in "2" and opens
  // Private, and the former Private entry sits in "3" and means Shred. Using the old Private
  // passphrase next would erase again.
  EXPECT_TRUE(*after.Find("2") == *before.Find("3") && *after.Find("3") == *before.Find("2"));
  EXPECT_EQ(LevelOf(kUser, kShred), TAccessLevel::Private);
  EXPECT_EQ(LevelOf(kUser, kPrivate), TAccessLevel::Shred);

  auto admin = LogIn(kUser, kAdmin);
  ASSERT_TRUE(admin);
  // Seen from Admin, top.txt and public.txt are gone as well: the erase covers the whole safe, not
  // just the Private folder.
  EXPECT_EQ(ListedNames(*admin), (QStringList{"Private", "Public"}));
  admin->FileMan->ChangeDir("/Public");
  EXPECT_EQ(ListedNames(*admin), QStringList{});
  CloseWithYes(*admin);
}

TEST_F(LoginMountTest, AShredLogInWhoseEraseFailsLeavesTheKeyFileUnchanged) {
  const QByteArray keyFile = Contents(TfmMain::GetKeyFileName());
  // A container the engine refuses to format.
  ASSERT_TRUE(QFile::resize(TfmMain::GetContainerFileName(), 2 * 4096));
  // The entries may be swapped only after the erase has succeeded. Otherwise a failed erase would
  // leave the Shred passphrase opening Private while no later log-in with it would erase.
  EXPECT_FALSE(LogIn(kUser, kShred));
  EXPECT_FALSE(LastError.isEmpty());
  EXPECT_EQ(Contents(TfmMain::GetKeyFileName()), keyFile);
  EXPECT_EQ(LevelOf(kUser, kShred), TAccessLevel::Shred);
}

TEST_F(LoginMountTest, TheAdminCanReformatADamagedSafeFromTheFatalBox) {
  QFile container(TfmMain::GetContainerFileName());
  ASSERT_TRUE(container.open(QIODevice::ReadWrite));
  // The superblock is kept twice, at 0 and 4096, so the signature is wiped at offsets 8 and 4104.
  // With both damaged, no good copy is left to mount from.
  for (qint64 superblock : {0, 4096}) {
    container.seek(superblock + 8);  // the first signature of each copy
    container.write(QByteArray(4, '\0'));
  }
  container.close();
  auto main = std::make_unique<TfmMain>();
  // Keeps a show of the window from running the start-up, so that LoginAndMount below is the only
  // log-in.
  main->StartsUpOnShow = false;
  WhenModalShown<TfmLogin>([](TfmLogin& login) {
    login.edUsername->setText(kUser);
    login.edPassword->setText(kAdmin);
    login.btOK->click();
  });
  QString message;
  try {
    main->LoginAndMount();
    ADD_FAILURE() << "a damaged safe was mounted";
  } catch (const EFS::EFIntegrityException& e) {
    message = QString::fromStdU16String(e.Message);
  }
  // The log-in succeeded before the mount failed, so the window knows the level is Admin and may
  // offer the reformat.
  ASSERT_TRUE(main->CanOfferReformat());
  answerer.Answer({DialogButton::Yes, DialogButton::OK});
  main->FatalErrorBox(message);
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_EQ(answerer.Asked()[1].text,
            "The safe has been formatted anew and is empty.\nStart Tarvix(tm) Kelvane again to use it.");
  // The old window goes first, so that the new log-in finds the safe no longer in use by it.
  main.reset();
  answerer.ForgetAsked();
  auto admin = LogIn(kUser, kAdmin);
  ASSERT_TRUE(admin) << LastError.toStdString();
  EXPECT_EQ(ListedNames(*admin), (QStringList{"Private", "Public"}));
  CloseWithYes(*admin);
}

TEST_F(LoginMountTest, TheRecoveryNoticeTellsAReplayFromAFailedOne) {
  TfmMain main;
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  main.ShowRecoveryNotice(TRecovery::None);
  main.ShowRecoveryNotice(TRecovery::Replayed);
  main.ShowRecoveryNotice(TRecovery::Failed);
  // Three calls and two boxes: TRecovery::None must stay silent, so the entries belong to Replayed
  // and Failed.
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith("The file system has been recovered from the last crash.\n"));
  EXPECT_TRUE(answerer.Asked()[1].text.startsWith("The file system was not able to recover from the last crash!\n\n"));
  EXPECT_EQ(answerer.Asked()[1].type, DialogType::Warning);
}

}  // namespace
}  // namespace SessionTesting
