// The shredder over real files on the host: what is left of a file, the callbacks, and the
// files it refuses or cannot finish.
#include "fileman/shredder.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "fileman/support/host_folder.h"
#include "platform/raii.h"

namespace {

using namespace FileManTesting;

struct TShredRecord {
  std::vector<std::string> calls;
  std::vector<int64_t> done;
};

// A shredder whose callbacks write down what they were told.
void Record(TShredder& shredder, TShredRecord& record) {
  shredder.OnBegin = [&](TShredder*, const QString& caption) {
    record.calls.push_back("begin " + caption.toStdString());
  };
  shredder.OnProgress = [&](TShredder*, const QString& text, int64_t done, int64_t total) {
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(total, shredder.BlockCount);
    record.done.push_back(done);
  };
  shredder.OnEnd = [&](TShredder*) { record.calls.push_back("end"); };
}

struct TShredCase {
  uint64_t size;
  uint64_t sizeAfter;
};

class ShredderSizes : public ::testing::TestWithParam<TShredCase> {};

TEST_P(ShredderSizes, EveryByteLiesInAnOverwrittenBlock) {
  const TShredCase c = GetParam();
  for (const std::string& parent : {std::string(), std::string("/dev/shm")}) {
    if (!parent.empty() && ::access(parent.c_str(), W_OK) != 0) continue;  // the tmpfs case, where O_DIRECT is refused
    SCOPED_TRACE(parent.empty() ? "test folder" : parent);
    THostFolder folder(parent);
    const std::vector<uint8_t> original = Pattern(c.size);
    WriteHostFile(folder / "clear.txt", original);

    TShredder shredder;
    TShredRecord record;
    Record(shredder, record);
    shredder.Shred(folder.Q("clear.txt"));

    const std::vector<uint8_t> after = ReadHostFile(folder / "clear.txt");
    ASSERT_EQ(after.size(), c.sizeAfter);
    EXPECT_EQ(shredder.BlockCount, static_cast<int64_t>(c.sizeAfter / 4096));
    EXPECT_EQ(record.calls, (std::vector<std::string>{"begin Shredding File", "end"}));
    std::vector<int64_t> expectedDone;
    for (int64_t i = 0; i < shredder.BlockCount; ++i) expectedDone.push_back(i);
    EXPECT_EQ(record.done, expectedDone);
    // One random block per pass, written to every block; of the original bytes no more survive
    // than chance leaves at their places (about one in 256).
    size_t same = 0;
    for (size_t i = 0; i < original.size(); ++i) same += after[i] == original[i];
    EXPECT_LT(same, 64u + original.size() / 128);
    for (size_t i = 4096; i < after.size(); ++i) ASSERT_EQ(after[i], after[i % 4096]) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShredderSizes,
                         ::testing::Values(TShredCase{0, 0}, TShredCase{4096, 4096}, TShredCase{4097, 8192},
                                           TShredCase{3 * 4096 + 100, 4 * 4096}));

TEST(Shredder, TwoPassesDrawFreshRandomData) {
  THostFolder folder;
  WriteHostFile(folder / "clear.bin", Pattern(8192));
  TSysHandleRAII handle(::open((folder / "clear.bin").c_str(), O_RDWR | O_CLOEXEC));
  TShredder shredder;
  shredder.BlockCount = 2;
  shredder.Overwrite(handle.Handle(), 1);
  const std::vector<uint8_t> first = ReadHostFile(folder / "clear.bin");
  shredder.Overwrite(handle.Handle(), 1);
  EXPECT_NE(ReadHostFile(folder / "clear.bin"), first);
}

// The files the shredder must not touch or cannot open: each fails with "Unable to open the
// File!", between OnBegin and OnEnd, and nothing changes on the disk.
TEST(Shredder, RefusedFilesAreLeftAsTheyWere) {
  THostFolder folder;
  const std::vector<uint8_t> target = Pattern(5000, 7);
  WriteHostFile(folder / "target.txt", target);
  ASSERT_EQ(::symlink((folder / "target.txt").c_str(), (folder / "link.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
  WriteHostFile(folder / "locked.txt", target);
  TSysHandleRAII other(::open((folder / "locked.txt").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.Handle(), LOCK_SH), 0);  // another program holds it open
  WriteHostFile(folder / "held.txt", target);
  const THeldByOtherProcess editor(folder / "held.txt");  // open for reading, with no lock
  ASSERT_TRUE(editor.Held());

  for (const char* name : {"missing.txt", "link.txt", "pipe", "sub", "locked.txt", "held.txt"}) {
    SCOPED_TRACE(name);
    TShredder shredder;
    TShredRecord record;
    Record(shredder, record);
    try {
      shredder.Shred(folder.Q(name));
      ADD_FAILURE() << "shredded";
    } catch (const TShredder::Err& error) {
      EXPECT_EQ(error.Message, u"Unable to open the File!");
    }
    EXPECT_EQ(record.calls, (std::vector<std::string>{"begin Shredding File", "end"}));
    EXPECT_TRUE(record.done.empty());
  }
  EXPECT_EQ(ReadHostFile(folder / "target.txt"), target);
  EXPECT_EQ(ReadHostFile(folder / "locked.txt"), target);
  EXPECT_EQ(ReadHostFile(folder / "held.txt"), target);
}

// A write the disk refuses half way (here the file-size limit stops the growth of the last
// block) is reported, so the caller does not take the file for shredded.
TEST(Shredder, FailedWriteIsReported) {
  THostFolder folder;
  WriteHostFile(folder / "clear.txt", Pattern(4097));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

  TShredder shredder;
  TShredRecord record;
  Record(shredder, record);
  std::u16string message;
  try {
    shredder.Shred(folder.Q("clear.txt"));
  } catch (const TShredder::Err& error) {
    message = error.Message;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(message, u"Unable to overwrite the File!\nFile too large");
  EXPECT_EQ(record.done, (std::vector<int64_t>{0}));
  EXPECT_EQ(record.calls, (std::vector<std::string>{"begin Shredding File", "end"}));
}

}  // namespace
