// The life of a clear copy over real files: its name in the temporary folder, whether another
// program holds it, and its clean-up (shredded, deleted, out of the desktop's recent files).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fileman/clear_copy.h"
#include "fileman/fileman.h"
#include "fileman/recent_documents.h"
#include "fileman/shredder.h"
#include "fileman/support/host_folder.h"
#include "fileman/support/qt_printers.h"
#include "platform/clock.h"
#include "platform/raii.h"

namespace {

using namespace FileManTesting;

// Builds the desktop's list of recent files. The tests compare the list after a clean-up with this
// text byte for byte, so its layout matters as well as its entries.
QByteArray RecentList(const QStringList& paths) {
  QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
  for (const QString& path : paths) {
    // The path is escaped twice, first as a URL and then for XML: "Plan & Budget" becomes
    // "Plan%20&amp;%20Budget".
    list += "  <bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded().replace("&", "&amp;") +
            "\" added=\"2024-01-01T00:00:00Z\"/>\n";
  }
  return list + "</xbel>\n";
}

// Points XDG_DATA_HOME at a folder of its own for each test, so that the recent files of the user
// running the tests are never touched.
class ClearCopyLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stays empty if the variable was unset, so that TearDown can tell unset from set to an empty
    // value.
    if (const char* value = std::getenv("XDG_DATA_HOME")) savedDataHome_ = value;
    ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    // If the list were looked up elsewhere, the tests would write over a real one. A fatal failure
    // in SetUp keeps the test body from running.
    ASSERT_EQ(RecentDocumentsFile(), data_.Q("recently-used.xbel"));
  }
  void TearDown() override {
    if (savedDataHome_)
      ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

  void WriteRecentList(const QStringList& paths) {
    QFile list(RecentDocumentsFile());
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(RecentList(paths));
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value.
  QByteArray ReadRecentList() {
    QFile list(RecentDocumentsFile());
    EXPECT_TRUE(list.open(QIODevice::ReadOnly));
    return list.readAll();
  }

  // Must be declared before copy_ and other_, whose initial values are built from it.
  THostFolder temp_;
  THostFolder data_;
  std::optional<std::string> savedDataHome_;
  // The minus sign is that of a tick printed as a signed number. The space and the ampersand make
  // the entry in the recent files need both kinds of escaping.
  const QString copy_ = temp_.Q("-1234_Plan & Budget.txt");
  const QString other_ = temp_.Q("-1235_other.txt");
};

TEST_F(ClearCopyLifeTest, ANewCopyTakesTheFirstTickWhoseNameIsFree) {
  // Every name of the next few hundred ticks is taken, one of them by a link to nowhere.
  constexpr uint32_t kTaken = 400;
  // Read before the files are made. The expected name holds as long as the clock hasn't passed
  // start + kTaken when the search begins.
  const uint32_t start = Platform::TickCount();
  for (uint32_t tick = start; tick < start + kTaken; ++tick) {
    // Ticks are unsigned but appear in names as signed 32-bit numbers: 4294966062 is written as
    // -1234.
    const std::string name = temp_ / (std::to_string(static_cast<int32_t>(tick)) + "_a.txt");
    // A check that follows links would find nothing behind this one and take the name as free,
    // ending one tick too early.
    if (tick == start + kTaken - 1) {
      ASSERT_EQ(::symlink((temp_ / "nowhere").c_str(), name.c_str()), 0);
    } else {
      WriteHostFile(name, {});
    }
  }
  EXPECT_EQ(NewClearCopyPath(temp_.Q(), "a.txt"),
            temp_.Q() + u'/' + QString::number(static_cast<int32_t>(start + kTaken)) + "_a.txt");

  // A trailing slash is not doubled; an untaken name is the current tick's.
  const QString path = NewClearCopyPath(temp_.Q() + u'/', "b.txt");
  EXPECT_TRUE(path.startsWith(temp_.Q() + u'/')) << path.toStdString();
  EXPECT_FALSE(path.contains("//")) << path.toStdString();
  EXPECT_TRUE(path.endsWith("_b.txt")) << path.toStdString();
}

// The copy's name must fit the disk's 255 bytes with its tick in front, or the copy could never
// be made. It is shortened at a character's end and keeps its extension.
TEST_F(ClearCopyLifeTest, ALongNameIsShortenedToFitTheDiskAndKeepsItsExtension) {
  struct TCase {
    const char* label;
    QString name;
    QString extension;
  };
  const QString cjk(QChar(0x6587));  // three bytes in UTF-8
  const QString longExtension = QStringLiteral(".longextension");
  // The limit counts bytes, not characters: 86 CJK characters and ".txt" are 262 bytes, over the
  // limit even before the tick. The name of 255 bytes fits alone and is too long only with its
  // tick.
  const TCase cases[] = {
      {"250 ASCII", QString(246, u'a') + ".txt", ".txt"},
      {"90 CJK", cjk.repeated(86) + ".txt", ".txt"},
      {"84 CJK, long extension", cjk.repeated(84) + longExtension, longExtension},
      {"255 bytes already", QString(251, u'b') + ".txt", ".txt"},
      {"a pair of surrogates at the cut", QString(240, u'c') + QStringLiteral("\U0001F600").repeated(10) + ".txt",
       ".txt"},
      {"no extension", QString(300, u'd'), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = NewClearCopyPath(temp_.Q(), c.name);
    const QString fileName = QFileInfo(path).fileName();
    // The name as the disk stores it, which is what the limit applies to.
    const QByteArray bytes = QFile::encodeName(fileName);
    EXPECT_LE(bytes.size(), 255);
    EXPECT_GT(bytes.size(), 240) << "shortened no more than it must be";
    // A character cut in the middle would decode to a replacement character and encode to other
    // bytes.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "no character cut in two";
    EXPECT_FALSE(fileName.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(fileName.endsWith(c.extension));
    // The first underscore ends the tick, since no name in the table contains one.
    const qsizetype tickEnd = fileName.indexOf(u'_');
    // The start of the name must survive, so the shortening takes place between it and the
    // extension.
    EXPECT_TRUE(c.name.startsWith(fileName.mid(tickEnd + 1, 10)));
    WriteHostFile(QFile::encodeName(path).toStdString(), Pattern(10));
    EXPECT_TRUE(ClearCopyIsInPlace(path)) << "the copy can be made under that name";
  }
}

// Only a name in use takes the next tick: any other failure ends the search at once, and so
// does a folder whose names are all taken, after a bounded number of ticks.
TEST_F(ClearCopyLifeTest, ASearchForANameThatCannotSucceedEndsWithTheReason) {
  // A file where the folder should be gives ENOTDIR, which no later tick could cure.
  WriteHostFile(temp_ / "file", {});
  try {
    NewClearCopyPath(temp_.Q("file"), "a.txt");
    // Reached only if nothing was thrown.
    ADD_FAILURE() << "a name below a file";
  } catch (const TFileMan::Err& error) {
    EXPECT_EQ(QString::fromStdU16String(error.Message), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
  }

  // Every tick's name is taken for the bound and long after it, however slow the machine is.
  THostFolder full;
  const uint32_t start = Platform::TickCount();
  // The search starts at the tick of its call, not at start. If making the files takes 5000 ticks,
  // it tries start + 5000 onwards, and the extra 20000 names still cover its whole range.
  for (uint32_t tick = start; tick < start + kClearCopyNameAttempts + 20000; ++tick) {
    WriteHostFile(full / (std::to_string(static_cast<int32_t>(tick)) + "_a.txt"), {});
  }
  try {
    NewClearCopyPath(full.Q(), "a.txt");
    ADD_FAILURE() << "a name in a full folder";
  } catch (const TFileMan::Err& error) {
    EXPECT_EQ(QString::fromStdU16String(error.Message),
              "No free name for a temporary copy was found in " + full.Q() + "!");
  }
}

TEST_F(ClearCopyLifeTest, TheTemporaryFolderIsMadeForTheOwnerOrTheReasonIsGiven) {
  // An empty string means success. None of the three levels exists yet, so the parents must be
  // made too.
  EXPECT_EQ(MakeClearCopyFolder(temp_.Q("device/Kelvane/temp")), QString());
  struct stat status {};
  ASSERT_EQ(::stat((temp_ / "device/Kelvane/temp").c_str(), &status), 0);
  // The mask includes the setuid, setgid and sticky bits, so the mode must be exactly 0700.
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  WriteHostFile(temp_ / "file", {});
  EXPECT_EQ(MakeClearCopyFolder(temp_.Q("file/temp")), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

TEST_F(ClearCopyLifeTest, OnlyARegularFileOfItsOwnIsACopyInPlace) {
  WriteHostFile(temp_ / "copy.txt", Pattern(10));
  ::symlink((temp_ / "copy.txt").c_str(), (temp_ / "link.txt").c_str());
  EXPECT_TRUE(ClearCopyIsInPlace(temp_.Q("copy.txt")));
  // Refused although its target is a regular file: the link itself is what counts.
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q("link.txt")));
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q("missing.txt")));
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q()));
}

TEST_F(ClearCopyLifeTest, ACopyIsHeldWhileAnyOpenFileOfItExists) {
  WriteHostFile(temp_ / "copy.txt", Pattern(10));
  EXPECT_FALSE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  {
    // Even a read-only descriptor of this same process counts as a holder. The block closes it
    // before the next check.
    const TSysHandleRAII reader(::open((temp_ / "copy.txt").c_str(), O_RDONLY));
    EXPECT_TRUE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  }
  EXPECT_FALSE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  EXPECT_TRUE(ClearCopyIsHeld(temp_.Q("missing.txt"))) << "what cannot be opened cannot be written back";
}

TEST_F(ClearCopyLifeTest, CleanUpShredsAndDeletesTheCopyAndTakesOnlyItOutOfTheRecentFiles) {
  const std::vector<uint8_t> clear = Pattern(10000, 7);
  WriteHostFile(copy_.toStdString(), clear);
  // A second hard link to the same file. Deleting the copy removes only its own name, so the
  // shredded bytes can still be read here.
  const std::string witness = temp_ / "witness";
  ASSERT_EQ(::link(copy_.toLocal8Bit().constData(), witness.c_str()), 0);
  WriteRecentList({copy_, other_});

  TShredder shredder;
  int begun = 0, ended = 0;
  int64_t lastDone = -1, lastTotal = 0;
  shredder.OnBegin = [&](TShredder*, const QString&) { ++begun; };
  shredder.OnProgress = [&](TShredder*, const QString&, int64_t done, int64_t total) {
    lastDone = done;
    lastTotal = total;
  };
  shredder.OnEnd = [&](TShredder*) { ++ended; };
  const TClearCopyCleanUp outcome = CleanUpClearCopy(copy_, shredder);

  EXPECT_TRUE(outcome.Cleaned);
  EXPECT_EQ(outcome.Failure, QString());
  EXPECT_FALSE(QFile::exists(copy_));
  const std::vector<uint8_t> left = ReadHostFile(witness);
  // 10000 bytes reach into a third block of 4096, so the file is overwritten up to 12288 bytes.
  ASSERT_EQ(left.size(), 3u * 4096) << "whole blocks of random data";
  // Only the first 10000 bytes are compared. With the full length the two would differ by size
  // alone and prove nothing.
  EXPECT_NE(std::vector<uint8_t>(left.begin(), left.begin() + 10000), clear);
  // One begin, one end, and a last progress report of 2 out of 3: completion is told by OnEnd, not
  // by a report of 3 out of 3.
  EXPECT_EQ((std::vector<int64_t>{begun, ended, lastDone, lastTotal}), (std::vector<int64_t>{1, 1, 2, 3}));
  EXPECT_EQ(ReadRecentList(), RecentList({other_}));
}

TEST_F(ClearCopyLifeTest, ACopyThatCannotBeShreddedStaysWholeAndLeavesTheRecentFiles) {
  WriteHostFile(copy_.toStdString(), Pattern(5000));
  WriteRecentList({copy_});
  const TSysHandleRAII locker(::open(copy_.toLocal8Bit().constData(), O_RDONLY));
  // A flock belongs to the open file, not to the process, so this lock stands in the shredder's
  // way although both run in one process.
  ASSERT_EQ(::flock(locker.Handle(), LOCK_EX), 0);

  TShredder shredder;
  const TClearCopyCleanUp outcome = CleanUpClearCopy(copy_, shredder);
  EXPECT_FALSE(outcome.Cleaned);
  EXPECT_EQ(outcome.Failure, "Error while shredding temporary clear File " + copy_ + "\nUnable to open the File!");
  // The shredding failed before any byte was overwritten.
  EXPECT_EQ(ReadHostFile(copy_.toStdString()), Pattern(5000)) << "kept with its name, in sight";
  // The entry is removed even though the copy itself stays.
  EXPECT_EQ(ReadRecentList(), RecentList({}));
}

// A missing copy counts as success rather than failure, and its leftover entry in the recent files
// is still removed.
TEST_F(ClearCopyLifeTest, ACopyThatIsGoneAlreadyIsCleanedUp) {
  WriteRecentList({copy_});
  TShredder shredder;
  int begun = 0;
  shredder.OnBegin = [&](TShredder*, const QString&) { ++begun; };
  const TClearCopyCleanUp outcome = CleanUpClearCopy(copy_, shredder);
  EXPECT_TRUE(outcome.Cleaned);
  EXPECT_EQ(outcome.Failure, QString());
  EXPECT_EQ(begun, 0) << "nothing to shred";
  EXPECT_EQ(ReadRecentList(), RecentList({}));
}

}  // namespace
