// The life of a clear copy over real files: its name in the temporary folder, whether another
// program holds it, and its clean-up (shredded, deleted, out of the desktop's recent files).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fileman/clear_copy.h"
#include "fileman/recent_documents.h"
#include "fileman/shredder.h"
#include "fileman/support/host_folder.h"
#include "fileman/support/qt_printers.h"
#include "platform/clock.h"
#include "platform/raii.h"

namespace {

using namespace FileManTesting;

QByteArray RecentList(const QStringList& paths) {
  QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
  for (const QString& path : paths) {
    list += "  <bookmark href=\"" + QUrl::fromLocalFile(path).toEncoded().replace("&", "&amp;") +
            "\" added=\"2024-01-01T00:00:00Z\"/>\n";
  }
  return list + "</xbel>\n";
}

class ClearCopyLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("XDG_DATA_HOME")) savedDataHome_ = value;
    ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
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
  QByteArray ReadRecentList() {
    QFile list(RecentDocumentsFile());
    EXPECT_TRUE(list.open(QIODevice::ReadOnly));
    return list.readAll();
  }

  THostFolder temp_;
  THostFolder data_;
  std::optional<std::string> savedDataHome_;
  const QString copy_ = temp_.Q("-1234_Plan & Budget.txt");
  const QString other_ = temp_.Q("-1235_other.txt");
};

TEST_F(ClearCopyLifeTest, ANewCopyTakesTheFirstTickWhoseNameIsFree) {
  // Every name of the next few hundred ticks is taken, one of them by a link to nowhere.
  constexpr uint32_t kTaken = 400;
  const uint32_t start = Platform::TickCount();
  for (uint32_t tick = start; tick < start + kTaken; ++tick) {
    const std::string name = temp_ / (std::to_string(static_cast<int32_t>(tick)) + "_a.txt");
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

TEST_F(ClearCopyLifeTest, TheTemporaryFolderIsMadeForTheOwnerOrTheReasonIsGiven) {
  EXPECT_EQ(MakeClearCopyFolder(temp_.Q("device/Kelvane/temp")), QString());
  struct stat status {};
  ASSERT_EQ(::stat((temp_ / "device/Kelvane/temp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  WriteHostFile(temp_ / "file", {});
  EXPECT_EQ(MakeClearCopyFolder(temp_.Q("file/temp")), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
}

TEST_F(ClearCopyLifeTest, OnlyARegularFileOfItsOwnIsACopyInPlace) {
  WriteHostFile(temp_ / "copy.txt", Pattern(10));
  ::symlink((temp_ / "copy.txt").c_str(), (temp_ / "link.txt").c_str());
  EXPECT_TRUE(ClearCopyIsInPlace(temp_.Q("copy.txt")));
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q("link.txt")));
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q("missing.txt")));
  EXPECT_FALSE(ClearCopyIsInPlace(temp_.Q()));
}

TEST_F(ClearCopyLifeTest, ACopyIsHeldWhileAnyOpenFileOfItExists) {
  WriteHostFile(temp_ / "copy.txt", Pattern(10));
  EXPECT_FALSE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  {
    const TSysHandleRAII reader(::open((temp_ / "copy.txt").c_str(), O_RDONLY));
    EXPECT_TRUE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  }
  EXPECT_FALSE(ClearCopyIsHeld(temp_.Q("copy.txt")));
  EXPECT_TRUE(ClearCopyIsHeld(temp_.Q("missing.txt"))) << "what cannot be opened cannot be written back";
}

TEST_F(ClearCopyLifeTest, CleanUpShredsAndDeletesTheCopyAndTakesOnlyItOutOfTheRecentFiles) {
  const std::vector<uint8_t> clear = Pattern(10000, 7);
  WriteHostFile(copy_.toStdString(), clear);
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
  ASSERT_EQ(left.size(), 3u * 4096) << "whole blocks of random data";
  EXPECT_NE(std::vector<uint8_t>(left.begin(), left.begin() + 10000), clear);
  EXPECT_EQ((std::vector<int64_t>{begun, ended, lastDone, lastTotal}), (std::vector<int64_t>{1, 1, 2, 3}));
  EXPECT_EQ(ReadRecentList(), RecentList({other_}));
}

TEST_F(ClearCopyLifeTest, ACopyThatCannotBeShreddedStaysWholeAndLeavesTheRecentFiles) {
  WriteHostFile(copy_.toStdString(), Pattern(5000));
  WriteRecentList({copy_});
  const TSysHandleRAII locker(::open(copy_.toLocal8Bit().constData(), O_RDONLY));
  ASSERT_EQ(::flock(locker.Handle(), LOCK_EX), 0);

  TShredder shredder;
  const TClearCopyCleanUp outcome = CleanUpClearCopy(copy_, shredder);
  EXPECT_FALSE(outcome.Cleaned);
  EXPECT_EQ(outcome.Failure, "Error while shredding temporary clear File " + copy_ + "\nUnable to open the File!");
  EXPECT_EQ(ReadHostFile(copy_.toStdString()), Pattern(5000)) << "kept with its name, in sight";
  EXPECT_EQ(ReadRecentList(), RecentList({}));
}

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
