/*
 * Checks the small platform helpers one by one: the event, error texts, file times, the descriptor
 * guard, the wide exception and the array. The tests share no state.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/file_time.h"
#include "platform/manual_reset_event.h"
#include "platform/raii.h"
#include "platform/system_error_text.h"
#include "platform/wide_exception.h"

using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSignalledUntilResetAndWakesEveryWaiter) {
  Platform::ManualResetEvent event;
  EXPECT_FALSE(event.WaitFor(1ms));
  std::thread a([&] { event.Wait(); });
  std::thread b([&] { event.Wait(); });
  // One Set has to release both threads; if it woke just one, a join below would never return.
  event.Set();
  a.join();
  b.join();
  EXPECT_TRUE(event.WaitFor(0ms));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST(SystemErrorText, CarriesNumberAndSystemMessage) {
  EXPECT_EQ(WindowsErrorText(ENOENT), u"Windows error 2: No such file or directory\n");
}

TEST(FileTime, ConvertsUnsignedEngineTimes) {
  struct {
    uint32_t time;
    uint64_t expected;
  } cases[] = {
      {0, 116444736000000000ULL},
      {1, 116444736010000000ULL},
      {0xFFFFFFFFu, 116444736000000000ULL + 0xFFFFFFFFULL * 10000000ULL},  // 2106, not before 1970
  };
  for (const auto& c : cases) {
    FILETIME ft;
    TimeTToFileTime(c.time, ft);
    EXPECT_EQ(FileTimeToUint64(ft), c.expected);
  }
  FILETIME zero;
  TimeTToFileTime(0, zero);
  // The two halves together are 0x019DB1DED53E8000, which is 116444736000000000, the value for
  // 1970 again.
  EXPECT_EQ(zero.dwHighDateTime, 0x019DB1DEu);
  EXPECT_EQ(zero.dwLowDateTime, 0xD53E8000u);
}

TEST(SysHandleRAII, ClosesItsDescriptorAndIgnoresInvalidOnes) {
  int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  { TSysHandleRAII guard(fd); }
  // Asking for the flags of a closed descriptor fails with EBADF. Nothing may be opened in
  // between, as the number could be reused.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  { TSysHandleRAII invalid(-1); }
}

TEST(WideException, EmptyMessageSurvivesThrowAndCatch) {
  try {
    throw EWideException(u"");
  } catch (const EWideException& e) {
    EXPECT_TRUE(e.Message.empty());
  }
  try {
    throw EWideException(static_cast<const char16_t*>(u"msg"));
  } catch (const EWideException& e) {
    EXPECT_EQ(e.Message, u"msg");
  }
}

TEST(ArrPtr, OwnsAZeroedArrayWithItsCount) {
  arr_ptr<uint8_t> bytes(16);
  EXPECT_EQ(bytes.count(), 16u);
  for (size_t i = 0; i < bytes.count(); ++i) EXPECT_EQ(bytes[i], 0);
}
