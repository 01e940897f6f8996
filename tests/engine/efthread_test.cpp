/*
 * Runs small worker bodies through the life of a TEFThread: created suspended, resumed, asked to
 * stop, waited for and destroyed. TTestThread passes each body on from Execute and notes that it
 * ran. Termination is a request that a body has to poll for, and an error leaving a body is kept
 * in the thread for its owner to read.
 */
#include "engine/efthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace EFS;
using namespace std::chrono_literals;

namespace {

// A worker whose body is given by the test; it stops its thread before its members go.
class TTestThread final : public TEFThread {
 public:
  explicit TTestThread(std::function<void(TTestThread&)> body) : body_(std::move(body)) {}
  // Waiting here and not in the base class matters: by then body_ is destroyed and Execute no
  // longer overridden, while the thread might still use both.
  ~TTestThread() override { StopAndWait(); }

  std::atomic<bool> ran{false};

 protected:
  void Execute() override {
    // Set before the body, so that it holds even when the body throws.
    ran = true;
    body_(*this);
  }

 private:
  std::function<void(TTestThread&)> body_;
};

}  // namespace

TEST(EFThread, IsRegisteredWhileItLivesAndNeverRunsBeforeResume) {
  // Compared with a starting count, so threads from elsewhere in the process do not matter.
  const size_t before = TEFThreadMonitor::Instance().Count();
  {
    TTestThread thread([](TTestThread&) {});
    EXPECT_TRUE(TEFThreadMonitor::Instance().Contains(&thread));
    EXPECT_EQ(TEFThreadMonitor::Instance().Count(), before + 1);
    EXPECT_TRUE(thread.Suspended());
    EXPECT_FALSE(thread.WaitFor(50ms)) << "a suspended thread does not end";
    EXPECT_FALSE(thread.ran);
    // Destroyed without Resume: the thread ends at once and skips its body.
  }
  EXPECT_EQ(TEFThreadMonitor::Instance().Count(), before);
}

TEST(EFThread, EndsWhenTerminatedAndTellsWhenTheTimeRanOut) {
  TTestThread thread([](TTestThread& self) {
    while (!self.Terminated()) std::this_thread::sleep_for(1ms);
  });
  thread.Resume();
  EXPECT_FALSE(thread.Suspended());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(thread.WaitFor(500ms));
  // Allows 10 ms for clock rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();
  EXPECT_TRUE(thread.WaitFor(5000ms));
  EXPECT_TRUE(thread.ran);
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(EFThread, ABodyResumedRunsEvenWhenStoppedBeforeItStarted) {
  // Declared outside the block so that it outlives the thread that counts in it.
  std::atomic<int> passes{0};
  {
    TTestThread thread([&passes](TTestThread& self) {
      do ++passes;
      while (!self.Terminated());
    });
    thread.Resume();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.ran) << "a body that finishes its queued work first must get to do so";
  }
  EXPECT_GE(passes, 1);
}

TEST(EFThread, KeepsTheErrorThatEndedItsBody) {
  // The engine's own exception keeps its message; anything else, even a thrown int, is reported
  // with one general text.
  const struct {
    std::function<void(TTestThread&)> body;
    const char16_t* message;
  } cases[] = {
      {[](TTestThread&) { throw EFIntegrityException(u"Invalid inode signature!"); }, u"Invalid inode signature!"},
      {[](TTestThread&) { throw std::runtime_error("library failure"); }, u"Unhandled exception"},
      {[](TTestThread&) { throw 42; }, u"Unhandled exception"},
  };
  for (const auto& c : cases) {
    TTestThread thread(c.body);
    thread.Resume();
    thread.WaitFor();
    ASSERT_NE(thread.FatalException(), nullptr);
    EXPECT_EQ(thread.FatalException()->Message, c.message);
  }
}
