// File handles: Open's dispositions, Read, Write, Seek, Close, sizes and times.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "efs_fixture.h"
#include "engine/efilesystem.h"
#include "platform/wall_clock.h"

namespace EFS::Testing {
namespace {

using namespace FilesystemErrors;

// Drives open files through handles on a small file system held in memory: opening, moving the
// position, reading, writing, resizing, times and the errors raised on the way. The fixture
// formats the container before a test and, after it, unmounts and checks that what is left is
// consistent, so a test that provokes an error also proves that nothing was damaged. Results are
// often checked twice, through the handle and again after a remount, which shows what really
// reached the container. Failing or counted container accesses come from hooks that a test sets
// and must clear before it goes on to ordinary use.
class EfsHandles : public TEfsTest {
 protected:
  uint64_t OpenExisting(const WideString& path) { return fs_.Open(path, 0x2A0, 0, odOpenExisting, 0, 0); }

  // Moves the handle: it seeks to the start and reads to the end, so the position afterwards is
  // the file's size. Tests below build on this, writing next at the end without a seek of their
  // own.
  std::string ReadAll(uint64_t handle) { return ReadThrough(fs_, handle); }

  // Writes at the handle's current position and leaves it behind the last byte. The checks do not
  // stop the test, so a short write shows up here and again in what is read later.
  void Put(uint64_t handle, const std::string& bytes) {
    uint64_t written = 0;
    EXPECT_TRUE(fs_.Write(handle, bytes.data(), bytes.size(), written));
    EXPECT_EQ(written, bytes.size());
  }

  // Used in two ways: the difference of two calls gives the space an operation took, and a buffer
  // one block larger than the result is a write that cannot fit.
  uint64_t FreeBytes() {
    uint64_t freeBytes = 0, total = 0;
    fs_.GetSpace(freeBytes, total);
    return freeBytes;
  }
};

// The rows run in order on one file system and depend on it. The row that opens the file and finds
// 10,000 bytes also proves that the refused creations before it left the file alone, and it must
// come before the last row, which truncates the same file to 0.
TEST_F(EfsHandles, OpenDispositions) {
  fs_.MakeDir(u"/dir");
  WriteFile(u"/file", std::string(10000, 'x'));
  // The size is compared only in rows that open; in rows that expect an error it is unused.
  struct Case {
    const char* what;
    WideString path;
    uint32_t disposition;
    std::u16string_view error;  // empty: opens
    uint64_t sizeAfter;
  } const cases[] = {
      {"create new, existing file", u"/file", odCreateNew, kFileExists, 0},
      {"create new (2), existing file", u"/file", odCreateNewAlso, kFileExists, 0},
      {"create new, existing folder", u"/dir", odCreateNew, kFileExists, 0},
      {"create new, missing folder part", u"/nowhere/f", odCreateNew, kNoSuchFile, 0},
      {"create new, folder part is a file", u"/file/f", odCreateNew, kNotADirectory, 0},
      {"create new, missing", u"/new1", odCreateNew, u"", 0},
      {"create new (2), missing", u"/new2", odCreateNewAlso, u"", 0},
      {"open existing, file", u"/file", odOpenExisting, u"", 10000},
      {"open existing, missing", u"/missing", odOpenExisting, kNoSuchFile, 0},
      {"open existing, folder", u"/dir", odOpenExisting, kNotARegularFile, 0},
      {"create or truncate, folder", u"/dir", odCreateOrTruncate, kNotARegularFile, 0},
      {"create or truncate, missing", u"/dir/new3", odCreateOrTruncate, u"", 0},
      {"create or truncate, missing folder part", u"/nowhere/f", odCreateOrTruncate, kNoSuchFile, 0},
      {"create or truncate, file of 10,000 bytes", u"/file", odCreateOrTruncate, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error.empty()) {
      const uint64_t handle = fs_.Open(c.path, 0x7E0, 1, c.disposition, 0, 0);
      // Starts at 1 so that a GetSize that succeeds without setting it fails the rows that expect
      // 0.
      uint64_t size = 1;
      EXPECT_TRUE(fs_.GetSize(handle, size));
      EXPECT_EQ(size, c.sizeAfter);
      EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 0u);
      fs_.Close(handle);
      EXPECT_TRUE(fs_.GetAttributes(c.path) & eaFile);
    } else {
      // Catches the common base class, since the rows differ in the class raised, and compares
      // only the message. The exact classes are checked after the loop, where ExpectError compares
      // the type as well.
      try {
        fs_.Open(c.path, 0x2A0, 0, c.disposition, 0, 0);
        ADD_FAILURE() << "opened";
      } catch (const TEFilesystem::Err& error) {
        EXPECT_EQ(error.Message, c.error);
      }
    }
  }
  ExpectError<TEFilesystem::FileExistsErr>([&] { fs_.Open(u"/file", 0, 0, odCreateNew, 0, 0); }, kFileExists);
  ExpectError<TEFilesystem::NoSuchFileErr>([&] { OpenExisting(u"/missing"); }, kNoSuchFile);
  ExpectError<TEFilesystem::InvalidFileErr>([&] { OpenExisting(u"/dir"); }, kNotARegularFile);
  ExpectError<TEFilesystem::InvalidFileErr>([&] { fs_.Open(u"/file/f", 0, 0, odCreateNew, 0, 0); }, kNotADirectory);
  // 5 is none of the known dispositions. It must be refused before anything is created, which the
  // Exists check after it confirms.
  ExpectError<TEFilesystem::Err>([&] { fs_.Open(u"/x", 0, 0, 5, 0, 0); }, kInvalidDisposition);
  EXPECT_FALSE(fs_.Exists(u"/x"));
}

TEST_F(EfsHandles, CreatedFilesAreRegularWhateverAttributesAreAsked) {
  // The directory bit asked for is dropped and the regular file bit is set in its place, while the
  // other two attributes are kept as given.
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, eaDirectory | eaHidden | eaSecured, 0);
  fs_.Close(handle);
  EXPECT_EQ(fs_.GetAttributes(u"/f"), eaFile | eaHidden | eaSecured);
}

TEST_F(EfsHandles, HandlesCountFromZeroAndAreNeverGivenTwiceInAMount) {
  WriteFile(u"/f", "x");  // handle 0
  std::set<uint64_t> open;
  const uint64_t a = OpenExisting(u"/f");
  const uint64_t b = OpenExisting(u"/f");
  const uint64_t c = OpenExisting(u"/f");
  EXPECT_EQ(a, 1u);
  // Closed before the next open, so that a number handed out again after its close would show as d
  // equal to b.
  fs_.Close(b);
  const uint64_t d = OpenExisting(u"/f");
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_NE(d, c);
  fs_.Close(a);
  fs_.Close(c);
  fs_.Close(d);
  Remount();
  // The file written at the start used handle 0 in the first mount, and 0 comes up again here.
  // This handle stays open until the unmount in TearDown.
  EXPECT_EQ(OpenExisting(u"/f"), 0u) << "counting starts again in a new mount";
}

TEST_F(EfsHandles, EveryHandleOperationRefusesAClosedHandle) {
  WriteFile(u"/f", "x");
  const uint64_t handle = OpenExisting(u"/f");
  fs_.Close(handle);
  char buffer[4];
  // Neither 7 here nor 1 in the time below is a value the calls should leave, so the zeros checked
  // later show that the outs are cleared even when the call raises.
  uint64_t count = 7;
  efs_time_t t = 1;
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.Read(handle, buffer, 4, count); }, kInvalidHandle, "Read");
  EXPECT_EQ(count, 0u);
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.Write(handle, buffer, 4, count); }, kInvalidHandle, "Write");
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.Seek(handle, 0, skBegin); }, kInvalidHandle, "Seek");
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.SetSize(handle, 0); }, kInvalidHandle, "SetSize");
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.GetSize(handle, count); }, kInvalidHandle, "GetSize");
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.GetTimesByHandle(handle, &t, &t, &t); }, kInvalidHandle,
                                              "GetTimesByHandle");
  EXPECT_EQ(t, 0) << "the outs are cleared first";
  ExpectError<TEFilesystem::InvalidHandleErr>([&] { fs_.SetTimes(handle, 1, 2, 3); }, kInvalidHandle, "SetTimes");
  // Zero-byte transfers succeed before the handle is looked at; Close ignores what it does not know.
  EXPECT_TRUE(fs_.Read(handle, buffer, 0, count));
  EXPECT_TRUE(fs_.Write(handle, buffer, 0, count));
  fs_.Close(handle);
  fs_.Close(12345);
}

TEST_F(EfsHandles, ReadsStopAtTheEndOfTheFile) {
  WriteFile(u"/f", std::string(100, 'a'));
  const uint64_t handle = OpenExisting(u"/f");
  char buffer[200];
  uint64_t read = 0;
  // From 90, a request for 100 bytes finds only 10 and still succeeds. Only the next read, which
  // starts at the end and gets nothing, returns false.
  fs_.Seek(handle, 90, skBegin);
  EXPECT_TRUE(fs_.Read(handle, buffer, 100, read));
  EXPECT_EQ(read, 10u);
  EXPECT_FALSE(fs_.Read(handle, buffer, 100, read)) << "at the end";
  EXPECT_EQ(read, 0u);
  fs_.Close(handle);
}

// A hint to start reading a file is no read of it: whatever the path names and however many
// bytes are asked for, it raises nothing, and the files then read back as they are, after a
// remount and with their blocks read ahead.
TEST_F(EfsHandles, StartReadingIsOnlyAHint) {
  fs_.MakeDir(u"/d");
  // Three full blocks and 17 bytes of a fourth. The word placed at the start of the second block
  // makes that block differ from its neighbours, so blocks read ahead into the wrong place would
  // not compare equal.
  std::string large(3 * 4096 + 17, 'l');
  large.replace(4096, 5, "block");
  const std::string small(5000, 's');
  WriteFile(u"/d/large", large);
  WriteFile(u"/d/small", small);
  WriteFile(u"/d/empty", "");
  Remount();
  for (const auto& [path, bytes] :
       std::initializer_list<std::pair<const char16_t*, uint64_t>>{{u"/d/small", 5000},     // the whole file
                                                                   {u"/d/large", 4096},     // a part
                                                                   {u"/d/large", 1 << 30},  // more than it holds
                                                                   {u"/d/empty", 100},
                                                                   {u"/d", 4096},  // a folder
                                                                   {u"/d/missing", 4096},
                                                                   {u"/missing/file", 4096},
                                                                   {u"", 4096}}) {
    EXPECT_NO_THROW(fs_.StartReading(path, bytes)) << Platform::ToUtf8(path);
  }
  EXPECT_EQ(ReadFile(u"/d/large"), large);
  EXPECT_EQ(ReadFile(u"/d/small"), small);
  EXPECT_EQ(ReadFile(u"/d/empty"), "");
}

// A refused target raises nothing: Seek returns the position it left unchanged. In a file of 100
// bytes, 100 itself is allowed and 101 is not; 5 past the end from 50 gives 50. An unknown origin,
// 9 here, counts from the current position, so 50 and 7 give 57. The two extreme offsets check
// that the sum does not wrap into the valid range.
TEST_F(EfsHandles, SeekTakesOnlyTargetsInsideTheFile) {
  WriteFile(u"/f", std::string(100, 'a'));
  const uint64_t handle = OpenExisting(u"/f");
  struct Case {
    uint64_t from;
    int64_t offset;
    uint32_t origin;
    uint64_t result;
  } const cases[] = {
      {0, -10, skEnd, 90},
      {50, 5, skEnd, 50},
      {50, -1, skBegin, 50},
      {50, 100, skBegin, 100},
      {50, 101, skBegin, 50},
      {50, 20, skCurrent, 70},
      {50, -51, skCurrent, 50},
      {50, 7, 9, 57},
      {50, INT64_MIN, skCurrent, 50},
      {50, INT64_MAX, skCurrent, 50},
      {50, -100, skEnd, 0},
  };
  for (const Case& c : cases) {
    fs_.Seek(handle, static_cast<int64_t>(c.from), skBegin);
    EXPECT_EQ(fs_.Seek(handle, c.offset, c.origin), c.result) << c.from << " " << c.offset << " " << c.origin;
    // A move of 0 from the current position reads the position back, which shows that the value
    // returned above is where the handle really stands.
    EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), c.result);
  }
  fs_.Close(handle);
}

TEST_F(EfsHandles, CountsOfFourGibibytesOrMoreAreRefused) {
  WriteFile(u"/f", "abc");
  const uint64_t handle = OpenExisting(u"/f");
  // Far smaller than the counts passed, so the refusal has to come before any byte is copied to or
  // from it.
  char buffer[8] = {};
  uint64_t count = 9;
  ExpectError<TEFilesystem::Err>([&] { fs_.Read(handle, buffer, uint64_t{1} << 32, count); }, kOutOfRange, "Read");
  ExpectError<TEFilesystem::Err>([&] { fs_.Write(handle, buffer, UINT64_MAX, count); }, kOutOfRange, "Write");
  // The limit here is not that of a single transfer: a later test sets a size of 2^40, which is
  // accepted.
  ExpectError<TEFilesystem::Err>([&] { fs_.SetSize(handle, UINT64_MAX); }, kOutOfRange, "SetSize");
  EXPECT_EQ(ReadAll(handle), "abc");
  fs_.Close(handle);
}

TEST_F(EfsHandles, HandlesShareTheFileButNotThePosition) {
  const uint64_t writer = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  // Opened while the file is still empty and before the write, so the reader must see bytes and a
  // size that came later through the other handle, from its own position 0.
  const uint64_t reader = OpenExisting(u"/f");
  Put(writer, "hello world");
  char buffer[5];
  uint64_t read = 0;
  fs_.Read(reader, buffer, 5, read);
  EXPECT_EQ(std::string(buffer, read), "hello");
  uint64_t size = 0;
  fs_.GetSize(reader, size);
  EXPECT_EQ(size, 11u);
  fs_.Close(writer);
  fs_.Close(reader);
}

TEST_F(EfsHandles, WritingTenThousandBytesTakesOneExtentOfThreeBlocks) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  // Measured after the file is created, so the difference is only what the write takes: 10,000
  // bytes are more than two blocks (8192) and fit in three (12288).
  const uint64_t before = FreeBytes();
  Put(handle, std::string(10000, 'z'));
  EXPECT_EQ(before - FreeBytes(), 3u * 4096);
  fs_.Close(handle);
  EXPECT_EQ(SizeOf(u"/f"), 10000u);
}

// A file never shows bytes it did not write: whatever lay in its blocks reads as zeros.
TEST_F(EfsHandles, BytesAFileDidNotWriteReadAsZeros) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  Put(handle, std::string(12000, 'S'));  // three blocks of old contents
  fs_.SetSize(handle, 100);
  fs_.SetSize(handle, 9000);  // grows again inside the blocks it kept
  EXPECT_EQ(ReadAll(handle), std::string(100, 'S') + std::string(8900, '\0'));

  // Another handle cuts the file while this one stands at 9000: a write there fills the gap.
  const uint64_t other = OpenExisting(u"/f");
  fs_.SetSize(other, 10);
  fs_.Close(other);
  // Moves nothing: the position, left at 9000 by the read above, now lies past the end at 10, and
  // such a target is refused. The write below therefore starts at 9000 and ends at 9003.
  fs_.Seek(handle, 0, skCurrent);
  Put(handle, "end");
  EXPECT_EQ(ReadAll(handle), std::string(10, 'S') + std::string(8990, '\0') + "end");

  // Past the allocated blocks: SetSize allocates nothing, a write there allocates what it covers.
  fs_.SetSize(handle, 40000);
  char byte;
  uint64_t read = 0;
  fs_.Seek(handle, 30000, skBegin);
  EXPECT_TRUE(fs_.Read(handle, &byte, 1, read));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(byte, '\0');
  EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 30001u);
  // A read across the allocated end: the blocks' bytes, then zeros up to the size.
  fs_.Seek(handle, 9000, skBegin);
  // Filled with a character that the file does not hold, so a zero that Read merely assumed and
  // did not store would be noticed.
  std::string across(40000 - 9000, '?');
  EXPECT_TRUE(fs_.Read(handle, across.data(), across.size(), read));
  EXPECT_EQ(read, across.size());
  EXPECT_EQ(across, "end" + std::string(across.size() - 3, '\0'));
  EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 40000u);
  fs_.Seek(handle, 20000, skBegin);
  Put(handle, "x");
  // The write at 20000 had to allocate blocks for the gap before it. Everything from 9003 up to it
  // must read as zeros, both now and after the remount.
  fs_.Seek(handle, 9003, skBegin);
  std::string tail(20000 - 9003, '?');
  fs_.Read(handle, tail.data(), tail.size(), read);
  EXPECT_EQ(tail, std::string(tail.size(), '\0'));
  fs_.Close(handle);
  Remount();
  const uint64_t again = OpenExisting(u"/f");
  std::string kept(20001, '?');
  fs_.Read(again, kept.data(), kept.size(), read);
  EXPECT_EQ(kept, std::string(10, 'S') + std::string(8990, '\0') + "end" + std::string(20000 - 9003, '\0') + "x");
  fs_.Close(again);
}

TEST_F(EfsHandles, AFailedReadLeavesThePositionWhereItWas) {
  // Two extents: the file's second block lies behind another file's.
  WriteFile(u"/f", std::string(4096, 'a'));
  WriteFile(u"/g", std::string(4096, 'g'));
  const uint64_t appender = OpenExisting(u"/f");
  fs_.Seek(appender, 0, skEnd);
  Put(appender, std::string(4096, 'b'));
  fs_.Close(appender);
  Remount();

  const uint64_t handle = OpenExisting(u"/f");
  std::string first(4096, '?');
  uint64_t read = 0;
  fs_.Read(handle, first.data(), first.size(), read);  // the first extent is cached now
  EXPECT_EQ(first, std::string(4096, 'a'));
  fs_.Seek(handle, 100, skBegin);
  // Makes each read of the container fail. The read below starts at 100, where 3996 bytes come
  // from the cached extent, and fails on the second one, so a position advanced extent by extent
  // would be left at 4096.
  container_.FailRead = [](uint64_t, uint32_t) { return true; };
  std::string both(8192 - 100, '?');
  EXPECT_THROW(fs_.Read(handle, both.data(), both.size(), read), EFException);
  container_.FailRead = nullptr;
  EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 100u);
  // Reads the same range again once the container answers, so the failure must not have left a bad
  // block in a cache.
  EXPECT_EQ(ReadAll(handle), std::string(4096, 'a') + std::string(4096, 'b'));
  fs_.Close(handle);
}

TEST_F(EfsHandles, SetSizeKeepsThePositionAndGetSizeFollows) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  Put(handle, std::string(5000, 'a'));
  fs_.SetSize(handle, 10);
  EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 5000u) << "the position is not moved";
  uint64_t size = 0;
  fs_.GetSize(handle, size);
  EXPECT_EQ(size, 10u);
  char buffer[4];
  uint64_t read = 7;
  EXPECT_FALSE(fs_.Read(handle, buffer, 4, read)) << "a position past the end reads nothing";
  EXPECT_EQ(read, 0u);
  // From there, only a target inside 0..10 is taken.
  EXPECT_EQ(fs_.Seek(handle, -1, skCurrent), 5000u);
  // From 5000 this aims at 11, one past the end at 10, and is refused; 4991 back aims at 9 and is
  // taken. The position can thus return into the file only by a valid target.
  EXPECT_EQ(fs_.Seek(handle, -4989, skCurrent), 5000u);
  EXPECT_EQ(fs_.Seek(handle, 1, skCurrent), 5000u);
  EXPECT_EQ(fs_.Seek(handle, -4991, skCurrent), 9u);
  fs_.Close(handle);
}

TEST_F(EfsHandles, TimesByHandle) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  efs_time_t c = 0, a = 0, m = 0;
  // All three outs are required: with one of them null the call returns false and does not raise.
  EXPECT_FALSE(fs_.GetTimesByHandle(handle, &c, nullptr, &m));
  // Three different values, so that times stored or returned in the wrong order would show.
  EXPECT_TRUE(fs_.SetTimes(handle, 1000, 2000, 3000));
  EXPECT_TRUE(fs_.GetTimesByHandle(handle, &c, &a, &m));
  EXPECT_EQ((std::vector<efs_time_t>{c, a, m}), (std::vector<efs_time_t>{1000, 2000, 3000}));
  fs_.Close(handle);
  Remount();
  EXPECT_TRUE(fs_.GetTimes(u"/f", &c, &a, &m));
  EXPECT_EQ((std::vector<efs_time_t>{c, a, m}), (std::vector<efs_time_t>{1000, 2000, 3000}));
}

TEST_F(EfsHandles, NewFilesAndWritesAreStampedWithTheWallClock) {
  // Clears the override when the test body ends, also by an exception, so that the fixed time does
  // not reach the tests that run after this one.
  struct TClockOverride {
    ~TClockOverride() { Platform::SetWallClockOverride(std::nullopt); }
  } restore;
  Platform::SetWallClockOverride(1'234'567'890);
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  efs_time_t c = 0, a = 0, m = 0;
  EXPECT_TRUE(fs_.GetTimesByHandle(handle, &c, &a, &m));
  EXPECT_EQ((std::vector<efs_time_t>{c, a, m}), (std::vector<efs_time_t>{1'234'567'890, 1'234'567'890, 1'234'567'890}));

  Platform::SetWallClockOverride(1'300'000'000);
  Put(handle, "later");
  fs_.Close(handle);
  Remount();
  EXPECT_TRUE(fs_.GetTimes(u"/f", &c, &a, &m));
  EXPECT_EQ(c, 1'234'567'890);
  EXPECT_EQ(m, 1'300'000'000) << "a write moves only the modification time";
}

TEST_F(EfsHandles, AWriteThroughHandleReachesTheContainerBeforeWriteReturns) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, kOpenWriteThrough);
  std::atomic<int> writes{0};
  // Counts writes and lets them through, since false means no failure. It is set after the open,
  // so creating the file is not counted, and the count is checked before Close, whose own writes
  // could otherwise satisfy it.
  container_.FailWrite = [&writes](uint64_t, uint32_t) {
    ++writes;
    return false;
  };
  Put(handle, std::string(4096, 'w'));
  EXPECT_GE(writes.load(), 1);
  // The hook refers to a local counter, so it must be gone before the test body ends: the unmount
  // in TearDown may still write.
  container_.FailWrite = nullptr;
  fs_.Close(handle);
}

TEST_F(EfsHandles, AFailedWriteLeavesSizeAndPositionAsTheyWere) {
  const uint64_t handle = fs_.Open(u"/f", 0, 0, odCreateNew, 0, 0);
  Put(handle, "start");
  // One block more than all the free space, so the write cannot fit however the blocks are laid
  // out.
  std::string tooLarge(static_cast<size_t>(FreeBytes() + 4096), 'b');
  uint64_t written = 1;
  ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.Write(handle, tooLarge.data(), tooLarge.size(), written); },
                                             u"No free blocks available!");
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 5u);
  EXPECT_EQ(ReadAll(handle), "start");
  // The read above left the position at 5, so this appends and makes the size 6, to which the file
  // is cut back at the end.
  Put(handle, "!");
  // Far past the end, behind a SetSize: refused before any zeros are written.
  fs_.SetSize(handle, uint64_t{1} << 40);
  fs_.Seek(handle, 0, skEnd);
  const uint64_t freeBefore = FreeBytes();
  // One byte at 2^40 would need the whole gap before it filled, far more than the container of
  // 2048 blocks has. The free space must be the same afterwards.
  ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.Write(handle, "x", 1, written); }, u"No free blocks available!");
  EXPECT_EQ(FreeBytes(), freeBefore);
  fs_.SetSize(handle, 6);
  fs_.Close(handle);
  EXPECT_EQ(ReadFile(u"/f"), "start!");
}

// A write in place changes only the modification time, which Close writes into the record. An
// operation that fails and rolls back between the two leaves it as the write set it.
TEST_F(EfsHandles, AWriteInPlaceKeepsItsModificationTimeThroughALaterRollback) {
  // The row that fills the file system has to stay last: its filler is never removed, and a row
  // after it would find no space for its own file.
  struct Case {
    const char* what;
    WideString path;
    std::function<void(uint64_t handle)> fail;
  } const cases[] = {
      {"a write on the same handle that does not fit", u"/same",
       [this](uint64_t handle) {
         const std::string tooLarge(static_cast<size_t>(FreeBytes() + 4096), 'b');
         uint64_t written = 0;
         ExpectError<TBlockManager::OutOfBlocksErr>(
             [&] { fs_.Write(handle, tooLarge.data(), tooLarge.size(), written); }, u"No free blocks available!");
       }},
      {"a file created in a full safe", u"/other",
       [this](uint64_t) {
         const uint64_t filler = fs_.Open(u"/filler", 0, 0, odCreateNew, 0, 0);
         Put(filler, std::string(static_cast<size_t>(FreeBytes()), 'f'));
         fs_.Close(filler);
         ExpectError<TBlockManager::OutOfBlocksErr>([&] { fs_.Open(u"/new", 0, 0, odCreateNew, 0, 0); },
                                                    u"No free blocks available!");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.path, "old contents");
    const uint64_t handle = OpenExisting(c.path);
    // Gives the file an old modification time, so that a rollback that brought back the stored
    // record would show 1000 and not the time of the write.
    fs_.SetTimes(handle, 1000, 1000, 1000);
    const efs_time_t before = static_cast<efs_time_t>(std::time(nullptr));
    // Overwrites the first three bytes of "old contents" without changing the size, which leaves
    // the position at 3 and the text "new contents".
    Put(handle, "new");
    c.fail(handle);
    efs_time_t created = 0, accessed = 0, modified = 0;
    fs_.GetTimesByHandle(handle, &created, &accessed, &modified);
    EXPECT_GE(modified, before);
    EXPECT_EQ(fs_.Seek(handle, 0, skCurrent), 3u);
    fs_.Close(handle);

    Remount();
    fs_.GetTimes(c.path, &created, &accessed, &modified);
    EXPECT_GE(modified, before);
    EXPECT_EQ(created, 1000);
    EXPECT_EQ(ReadFile(c.path), "new contents");
  }
}

}  // namespace
}  // namespace EFS::Testing
