// The safe's files without a window: the sizes a safe may have, the container made at its full
// size, the file system laid into it, the resize plan, and the mount by level over a real key
// file and container.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>

#include "app/session/container_file.h"
#include "app/session/level_mount.h"
#include "app/session/resize_plan.h"
#include "app/session/safe_size.h"
#include "engine/efexception.h"
#include "engine/winfile_container.h"
#include "fileman/fileman.h"
#include "platform/wide_exception.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// The largest 64-bit value serves as a disk or file-size limit that never binds, so the other
// field of a case decides the result.
constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

SecureBytes Bytes(const char* text) { return ToSecureBytes(text); }

// A file that cannot be opened reads the same as an empty one, so a comparison of two results
// proves something only where the file is known to exist.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SafeFilesTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return folder.path() + "/" + name; }

  // A key file for user "u" with passphrases "a" (Admin) to "d" (Shred), and a safe of the
  // smallest size formatted under its key.
  void MakeSafe() {
    // The credentials are stored first and then authenticated against the key file just written.
    // The format below takes its key from the authenticated account, as the mounts later take
    // theirs from a log-in.
    TKeySafe keySafe;
    keySafe.KeyFilePath = Path("safe.tvk").toStdU16String();
    TKeyACL account;
    account.SetUsername(Bytes("u"));
    account.SetAdminPassphrase(Bytes("a"));
    account.SetPublicPassphrase(Bytes("b"));
    account.SetPrivatePassphrase(Bytes("c"));
    account.SetShredPassphrase(Bytes("d"));
    keySafe.StoreCredentials(account);
    keySafe.SetUsername(Bytes("u"));
    keySafe.SetPassphrase(Bytes("a"));
    keySafe.Authenticate(account);
    // The container has to exist at its full size before the file system is laid into it, since
    // the format works inside the file it is given.
    CreateContainerFile(Path("safe.efs"), false, SafeBytesOf(MinimumSafeMegabytes()));
    CreateFileSystem(Path("safe.efs"), account.GetSoftwareKey(), true);
  }

  // A file manager logged in with passphrase, not yet mounted.
  std::unique_ptr<TFileMan> LogIn(const char* passphrase) {
    // Each call reads the key file again through a new key safe, so a test sees what is on the
    // disk and not what an earlier log-in held in memory. The path and both credentials must be
    // set before Authenticate, which fills the ACL and settles the level that MountAtLevel goes
    // by.
    auto fileMan = std::make_unique<TFileMan>();
    fileMan->KeySafe->KeyFilePath = Path("safe.tvk").toStdU16String();
    fileMan->KeySafe->SetUsername(Bytes("u"));
    fileMan->KeySafe->SetPassphrase(Bytes(passphrase));
    fileMan->KeySafe->Authenticate(*fileMan->ACL);
    return fileMan;
  }

  // The order runs from the inside out: the log is closed while its file system is still mounted,
  // and the file system is unmounted while its container is still open.
  static void Unmount(TFileMan& fileMan, EFS::TWinfileContainer& container) {
    fileMan.CloseLog();
    fileMan.Filesystem->Unmount();
    container.Close();
  }

  // The test framework builds a new fixture for each test, so every test starts with an empty
  // folder, which is deleted with the fixture.
  QTemporaryDir folder;
};

TEST_F(SafeFilesTest, TheSmallestSafeHoldsItsStructuresTheAuditLogAndAFourMegabyteFile) {
  MakeSafe();
  EXPECT_EQ(QFileInfo(Path("safe.efs")).size(), int64_t(MinimumSafeMegabytes()) * int64_t(kMiB));
  auto fileMan = LogIn("a");
  EFS::TWinfileContainer container;
  ASSERT_EQ(MountAtLevel(*fileMan, container, Path("safe.efs")), TRecovery::None);
  EFS::TEFilesystem& engine = *fileMan->Filesystem;
  // One write of the whole promised capacity: if the structures and the log took more than their
  // share of the smallest safe, the data would no longer fit.
  const std::vector<uint8_t> data(kMinimumUsableBytes, 0x5a);
  // An Admin log-in sees the whole tree, so the private folder is reached by its path from the
  // root.
  const uint64_t handle = engine.Open(u"/Private/data.bin", 0x7E0, 1, EFS::odCreateNew, EFS::eaFile, 0);
  uint64_t written = 0;
  engine.Write(handle, data.data(), data.size(), written);
  engine.Close(handle);
  EXPECT_EQ(written, data.size());
  Unmount(*fileMan, container);
}

TEST(SafeSize, TheRangeIsBoundByTheDiskTheFileSizeLimitAndTheEngine) {
  const int minimum = MinimumSafeMegabytes();
  // The smallest size is held to a band and not to one number; the cases below use whatever value
  // the function returns.
  EXPECT_GE(minimum, 10);
  EXPECT_LE(minimum, 32);
  // The field current is the size of the container already on the disk, 0 for a new safe. Its
  // bytes count as room because the new container may take its place: 50 MiB free and a current
  // container of 100 MiB give a maximum of 150.
  struct Case {
    TDiskRoom room;
    uint64_t current;
    int maximumMB;
  } cases[] = {
      {{100 * kMiB, kUnlimited}, 0, 100},                 // free space of a new safe
      {{50 * kMiB, kUnlimited}, 100 * kMiB, 150},         // the current container counts
      {{50 * kMiB + 4095, kUnlimited}, 0, 50},            // whole megabytes
      {{uint64_t(1) << 40, uint64_t(4) << 30}, 0, 4096},  // a 4 GiB file-size limit (FAT)
      {{kUnlimited, kUnlimited}, 0, int(EngineMaxContainerBytes() / kMiB)},
      {{kUnlimited, kUnlimited}, kUnlimited, int(EngineMaxContainerBytes() / kMiB)},  // no overflow
  };
  for (const Case& c : cases) {
    const TSizeRange range = SafeSizeRange(c.room, c.current);
    EXPECT_EQ(range.minimumMB, minimum);
    EXPECT_EQ(range.maximumMB, c.maximumMB) << c.room.freeBytes;
  }
  // With one megabyte less than the minimum the maximum falls below it and no size is left to
  // choose. With exactly the minimum the range holds a single size and is still usable.
  EXPECT_FALSE(SafeSizeRange({(uint64_t(minimum) - 1) * kMiB, kUnlimited}, 0).IsUsable());
  EXPECT_TRUE(SafeSizeRange({uint64_t(minimum) * kMiB, kUnlimited}, 0).IsUsable());
  EXPECT_EQ(SafeBytesOf(10), 10485760u);
}

TEST(ResizeRoom, NewContainersGoBesideTheOldOneWhereTheyFit) {
  const uint64_t minimum = SafeBytesOf(MinimumSafeMegabytes());
  // A new container fits beside the old one when the free space alone holds it, and only in place
  // when the old one's bytes are needed too. With 1 MiB free and a current size of m, a wanted m +
  // 1 MiB just fits in place, while m + 2 MiB is too large. The file-size limit and the engine's
  // bounds rule a size out however much space is free.
  struct Case {
    TDiskRoom room;
    uint64_t current;
    uint64_t wanted;
    TResizeRoom expected;
  } cases[] = {
      {{100 * kMiB, kUnlimited}, minimum, minimum + kMiB, TResizeRoom::Beside},
      {{minimum, kUnlimited}, minimum, minimum, TResizeRoom::Beside},  // the same size again
      {{kMiB, kUnlimited}, minimum, minimum + kMiB, TResizeRoom::InPlaceOnly},
      {{kMiB, kUnlimited}, minimum, minimum + 2 * kMiB, TResizeRoom::TooLarge},
      {{100 * kMiB, minimum}, minimum, minimum + kMiB, TResizeRoom::TooLarge},     // file-size limit
      {{100 * kMiB, kUnlimited}, minimum, minimum - 4096, TResizeRoom::TooLarge},  // below the smallest
      {{kUnlimited, kUnlimited}, minimum, EngineMaxContainerBytes() + 4096, TResizeRoom::TooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckResizeRoom(c.room, c.current, c.wanted), c.expected) << c.wanted << " " << c.room.freeBytes;
  }
}

TEST_F(SafeFilesTest, AContainerFileHasExactlyItsSizeAndReplacesAnOldOne) {
  QFile old(Path("safe.efs"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old file is shorter than the new one and full of 'x', so merely extending it would give
  // the right size but leave these bytes at the front. The check for 4096 zero bytes below catches
  // that.
  old.write(QByteArray(3 * 4096, 'x'));
  old.close();
  CreateContainerFile(Path("safe.efs"), false, 10 * kMiB);
  EXPECT_EQ(QFileInfo(Path("safe.efs")).size(), 10485760);
  EXPECT_EQ(Contents(Path("safe.efs")).left(4096), QByteArray(4096, '\0'));
}

TEST_F(SafeFilesTest, AContainerThatCannotBeMadeNamesThePathAndTheSystemError) {
  QFile blocker(Path("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A path that goes through a plain file fails with ENOTDIR, which is error 20, whatever rights
  // the test runs with.
  const QString path = Path("plain") + "/safe.efs";
  try {
    CreateContainerFile(path, false, 10 * kMiB);
    FAIL() << "created below a file";
  } catch (const EWideException& e) {
    EXPECT_EQ(QString::fromStdU16String(e.Message),
              "Unable to create the File System!\n" + path + "\nSystem error 20: Not a directory");
  }
}

TEST_F(SafeFilesTest, AContainerTheDiskHasNoRoomForLeavesNoFile) {
  try {
    // 2^61 bytes are 2 EiB: the number still fits a signed 64-bit file offset, but no ordinary
    // disk has the room.
    CreateContainerFile(Path("safe.efs"), false, uint64_t(1) << 61);
    FAIL() << "an impossible size was accepted";
  } catch (const EWideException& e) {
    const QString message = QString::fromStdU16String(e.Message);
    // Only the start of the message is compared, up to the folder; what follows the path is left
    // open.
    EXPECT_TRUE(
        message.startsWith("Unable to create the File System of the requested size!\nPlease check the free "
                           "space on drive " +
                           folder.path()))
        << message.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Path("safe.efs")));
}

TEST_F(SafeFilesTest, AFormatThatFailsReachesTheCaller) {
  // Two blocks of 4096 bytes are far below the smallest safe. CreateContainerFile accepts the size
  // all the same, so it is the format that has to refuse it.
  CreateContainerFile(Path("safe.efs"), false, 2 * 4096);
  EXPECT_THROW(CreateFileSystem(Path("safe.efs"), Bytes("key"), true), EFS::EFException);
  // The container is closed again: it can be opened at once.
  EFS::TWinfileContainer container;
  EXPECT_NO_THROW(container.Mount(EFS::IContainer::kModeReadWrite, Path("safe.efs").toStdU16String()));
}

TEST_F(SafeFilesTest, APublicLogInBringsBackItsFolderAndSeesOnlyIt) {
  MakeSafe();
  {
    auto admin = LogIn("a");
    EFS::TWinfileContainer container;
    MountAtLevel(*admin, container, Path("safe.efs"));
    // The public folder is removed so that the next log-in has to make it again, and a folder is
    // put into the private one as a mark that a public user must not see.
    admin->Filesystem->Remove(u"/Public");
    admin->Filesystem->MakeDir(u"/Private/inside");
    Unmount(*admin, container);
  }
  auto user = LogIn("b");
  EFS::TWinfileContainer container;
  MountAtLevel(*user, container, Path("safe.efs"));
  // The public name space starts at its own folder. If its root were the private folder by
  // mistake, the mark would appear here as /inside.
  EXPECT_FALSE(user->Filesystem->Exists(u"/inside"));
  // Going up from the root must stay at the root; otherwise the user could climb out of the public
  // folder and reach its neighbours.
  user->Filesystem->ChangeDir(u"..");
  EXPECT_EQ(user->Filesystem->GetCurrentDir(), u"/");
  EXPECT_FALSE(user->Filesystem->Exists(u"/Private"));
  Unmount(*user, container);
}

TEST_F(SafeFilesTest, AShredLogInSwapsTheEntriesOnlyAfterTheSafeIsErased) {
  MakeSafe();
  // The bytes of the key file are kept to prove that a failed erase leaves the entries as they
  // were.
  const QByteArray keyFile = Contents(Path("safe.tvk"));
  // A container the engine cannot format: the erase fails and nothing may change.
  QFile::resize(Path("safe.efs"), 2 * 4096);
  {
    auto shred = LogIn("d");
    EFS::TWinfileContainer container;
    EXPECT_THROW(MountAtLevel(*shred, container, Path("safe.efs")), EFS::EFException);
    EXPECT_FALSE(shred->Filesystem->IsMounted());
  }
  EXPECT_EQ(Contents(Path("safe.tvk")), keyFile);

  // Only the container is made again, with no file system in it: the mount with the Shred
  // passphrase formats it itself.
  CreateContainerFile(Path("safe.efs"), false, SafeBytesOf(MinimumSafeMegabytes()));
  auto shred = LogIn("d");
  EFS::TWinfileContainer container;
  MountAtLevel(*shred, container, Path("safe.efs"));
  EXPECT_EQ(shred->Filesystem->GetCurrentDir(), u"/");
  Unmount(*shred, container);
  // After the erase the two entries have changed places: "d" now opens the Private level and "c"
  // the Shred level. Both are read from the key file by new log-ins.
  EXPECT_EQ(LogIn("d")->KeySafe->Level, TAccessLevel::Private);
  EXPECT_EQ(LogIn("c")->KeySafe->Level, TAccessLevel::Shred);
}

TEST_F(SafeFilesTest, AResizedContainerTakesTheOldOnesPlaceOnlyOnceItIsFormatted) {
  MakeSafe();
  auto admin = LogIn("a");
  const uint64_t larger = SafeBytesOf(MinimumSafeMegabytes() + 2);
  // The new container is built under a path of its own, so the old one keeps its size until the
  // replacement below.
  PrepareResizedContainer(Path("safe.efs"), larger, admin->ACL->GetSoftwareKey());
  EXPECT_EQ(QFileInfo(Path("safe.efs")).size(), int64_t(SafeBytesOf(MinimumSafeMegabytes())));
  ReplaceWithResizedContainer(Path("safe.efs"));
  EXPECT_EQ(QFileInfo(Path("safe.efs")).size(), int64_t(larger));
  EXPECT_FALSE(QFileInfo::exists(ResizedContainerPath(Path("safe.efs"))));
  EFS::TWinfileContainer container;
  // The log-in from before the resize still works, because the new container was formatted with
  // the software key of the same ACL.
  EXPECT_EQ(MountAtLevel(*admin, container, Path("safe.efs")), TRecovery::None);
  EXPECT_TRUE(admin->Filesystem->Exists(u"/Public"));
  Unmount(*admin, container);

  // A format that fails beside leaves the old container alone and nothing of the new one.
  const QByteArray before = Contents(Path("safe.efs"));
  // The size is again too small to format. The failed attempt has to remove its own file, and the
  // bytes of the current container must stay equal.
  EXPECT_THROW(PrepareResizedContainer(Path("safe.efs"), 2 * 4096, admin->ACL->GetSoftwareKey()), EFS::EFException);
  EXPECT_FALSE(QFileInfo::exists(ResizedContainerPath(Path("safe.efs"))));
  EXPECT_EQ(Contents(Path("safe.efs")), before);
}

}  // namespace
