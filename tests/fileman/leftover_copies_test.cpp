// The clear copies an earlier run left behind: which entries count as copies, and their
// shredding, which goes on past a copy that cannot be shredded.
#include "fileman/leftover_copies.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "fileman/host_names.h"
#include "fileman/host_source_file.h"
#include "fileman/shredder.h"
#include "fileman/support/host_folder.h"
#include "fileman/support/qt_printers.h"
#include "platform/raii.h"

namespace {

using namespace FileManTesting;

// Builds real folders on the disk, lets the search list the clear copies in them, and hands such
// paths to the shredder. The search takes regular files directly inside the given folders and
// passes over subfolders, links and pipes. Shredding works through the whole list and throws only
// afterwards, naming the copy that failed. The paths found must lead back to the same bytes on
// disk, also when a name is not valid UTF-8.
TEST(LeftoverCopiesTest, OnlyRegularFilesDirectlyInTheFoldersAreCopies) {
  THostFolder usb;
  THostFolder pc;
  WriteHostFile(usb / "12_a.txt", Pattern(10));
  // The leading dot makes this a hidden file, so the search has to include hidden entries.
  WriteHostFile(usb / ".kelvane-staging-1-2", Pattern(10));  // an extract that never ended
  ::mkdir((usb / "folder").c_str(), 0700);
  WriteHostFile(usb / "folder/inside.txt", Pattern(10));
  ::symlink((pc / "34_b.txt").c_str(), (usb / "link.txt").c_str());
  ::mkfifo((usb / "pipe").c_str(), 0600);
  WriteHostFile(pc / "34_b.txt", Pattern(10));
  WriteHostFile(pc / "56_caf\xE9.txt", Pattern(10));  // a name that is not UTF-8
  const QString oddName = HostPathFromBytes(pc / "56_caf\xE9.txt");

  // The result follows the order of the folders given, sorted by name within each, so
  // ".kelvane-staging-1-2" comes before "12_a.txt". The missing folder adds nothing and raises no
  // error.
  EXPECT_EQ(FindLeftoverClearCopies({usb.Q(), pc.Q(), usb.Q("missing")}),
            (QStringList{usb.Q(".kelvane-staging-1-2"), usb.Q("12_a.txt"), pc.Q("34_b.txt"), oddName}));
  ShredLeftoverClearCopies({oddName});
  EXPECT_FALSE(HostPathExists(oddName)) << "shredded and deleted by its real name";
  EXPECT_TRUE(FindLeftoverClearCopies({usb.Q("missing")}).isEmpty());
}

TEST(LeftoverCopiesTest, ShreddingGoesOnPastACopyThatCannotBeShreddedAndThenReportsIt) {
  THostFolder folder;
  for (const char* name : {"1_a.txt", "2_b.txt", "3_c.txt"}) WriteHostFile(folder / name, Pattern(5000));
  const std::string witness = folder / "witness";
  // A second hard link keeps the file's data reachable after "3_c.txt" is deleted, so the test can
  // read what the shredder wrote over it.
  ASSERT_EQ(::link((folder / "3_c.txt").c_str(), witness.c_str()), 0);
  TSysHandleRAII locker(::open((folder / "2_b.txt").c_str(), O_RDONLY));
  // A flock belongs to the open file, not to the process, so it also conflicts with a second open
  // made by this same test.
  ASSERT_EQ(::flock(locker.Handle(), LOCK_EX), 0);

  try {
    ShredLeftoverClearCopies({folder.Q("1_a.txt"), folder.Q("2_b.txt"), folder.Q("3_c.txt")});
    // ADD_FAILURE does not leave the test, so the checks on the three files below still run.
    ADD_FAILURE() << "the locked copy was not reported";
  } catch (const TShredder::Err& error) {
    EXPECT_EQ(QString::fromStdU16String(error.Message),
              "Error while shredding temporary clear File " + folder.Q("2_b.txt") + "\nUnable to open the File!");
  }
  EXPECT_FALSE(QFile::exists(folder.Q("1_a.txt")));
  EXPECT_EQ(ReadHostFile(folder / "2_b.txt"), Pattern(5000)) << "kept as it was";
  EXPECT_FALSE(QFile::exists(folder.Q("3_c.txt")));
  EXPECT_NE(ReadHostFile(witness), Pattern(5000)) << "shredded before it was deleted";

  ::close(locker.Release());  // a program that still has the copy open at all keeps it too
  // Closing the descriptor dropped the lock, so the copy that was refused before can now be
  // shredded, and no exception is expected.
  ShredLeftoverClearCopies({folder.Q("2_b.txt")});
  EXPECT_FALSE(QFile::exists(folder.Q("2_b.txt")));
}

}  // namespace
