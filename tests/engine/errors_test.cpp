/*
 * Checks how a TBlock raises its stored error, what its buffer, pins and I/O state hold, and that
 * TCritSection lets its owner in twice but keeps other threads out. The block tests run on one
 * thread, setting a state and reading it back. The lock test orders its threads with promises and
 * futures: the owner enters twice, another thread tries, the owner is released, a last thread
 * enters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "engine/block.h"
#include "engine/efexception.h"
#include "engine/eflocks.h"

using namespace EFS;

TEST(EngineErrors, KeepClassAndMessageWhenCaughtAsBase) {
  TBlock block(4096, 7);
  const struct {
    uint32_t code;
    const char16_t* message;
  } cases[] = {
      {beRead, u"Failed to read block!"},
      {beWrite, u"Failed to write block!"},
      {beSeek, u"Failed to seek to block address!"},
  };
  for (const auto& c : cases) {
    block.SetError(c.code);
    try {
      block.CheckError();
      FAIL() << "no error raised";
    } catch (const EFException& e) {
      EXPECT_EQ(e.Message, c.message);
      // Catching by reference keeps the thrown object's own type, which these casts look for; a
      // copy into the base would make both give null.
      EXPECT_NE(dynamic_cast<const EFIntegrityException*>(&e), nullptr);
      EXPECT_NE(dynamic_cast<const TBlock::Err*>(&e), nullptr);
    }
  }
  block.SetError(beNone);
  EXPECT_NO_THROW(block.CheckError());
  EXPECT_EQ(EFIntegrityException().Message, u"Incorrect filesystem signature!");
  EXPECT_EQ(EFFatalException().Message, u"Unhandled exception");
}

TEST(Block, PinsNeverGoNegativeAndCopiesHaveTheirOwnBufferAndEvent) {
  TBlock block(4096, 12);
  // Nothing has pinned the block, so the count must stay at 0 and not drop to -1.
  block.Unpin();
  EXPECT_EQ(block.Pins(), 0);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block.Buffer()[i], 0) << "new buffers are zeroed";

  block.SetFlags(bfDirty | bfValid);
  block.Buffer()[0] = 0xAB;
  // The copy is made while the transfer is open; after EndIO the block would be idle too, and an
  // idle copy would prove nothing.
  block.BeginIO();
  TBlock copy(block);
  EXPECT_EQ(copy.Number(), 12u);
  EXPECT_EQ(copy.Flags(), block.Flags());
  EXPECT_NE(copy.Buffer(), block.Buffer());
  EXPECT_TRUE(copy.IsIdle()) << "waiting on a copy must not wait for the original's I/O";
  EXPECT_FALSE(block.IsIdle());
  block.EndIO();
  EXPECT_FALSE(block.HasFlag(bfBusy));
}

TEST(Block, ABufferGivenBackAndTakenAgainIsZeroedForEveryBlockButOneAboutToBeRead) {
  for (int i = 0; i < 8; ++i) {
    TBlock block(4096, 1);
    std::memset(block.Buffer(), 0xAB, 4096);
  }
  for (int i = 0; i < 8; ++i) {
    TBlock block(4096, 2);
    TBlock copy(block);
    // The OR is 0 only when both bytes are, so a 0xAB left in either buffer shows.
    for (int b = 0; b < 4096; ++b)
      ASSERT_EQ(block.Buffer()[b] | copy.Buffer()[b], 0) << "a reused buffer kept old bytes";
  }
  TBlock unfilled(4096, 3, TBlock::TToBeRead{});
  EXPECT_NE(unfilled.Buffer(), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(unfilled.Buffer()) % kBlockBufferAlignment, 0u);
}

TEST(Block, NewTransferForgetsTheLastError) {
  TBlock block(4096, 1);
  block.SetError(beWrite);
  block.BeginIO();
  block.EndIO();
  EXPECT_NO_THROW(block.CheckError());
}

// Each step runs on a thread of its own and is waited for with a limit, so that a lock that is
// not re-entrant, or not exclusive, fails the test instead of hanging it.
TEST(CritSection, IsReentrant) {
  auto section = std::make_shared<TCritSection>();
  // A future taken from a promise does not block when destroyed, as one from std::async would, so
  // a timed-out test can return while its detached thread still hangs.
  auto onThread = [](std::function<bool()> step) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    std::thread([step, done] { done->set_value(step()); }).detach();
    return result;
  };
  constexpr auto kLimit = std::chrono::seconds(10);

  // If an assertion returns early, destroying this promise makes the shared future ready, and the
  // owner's waits end.
  std::promise<void> release;
  auto released = std::make_shared<std::shared_future<void>>(release.get_future().share());
  auto entered = std::make_shared<std::promise<void>>();
  std::future<void> enteredTwice = entered->get_future();
  std::future<bool> owner = onThread([section, released, entered] {
    TCritGuard outer(*section);
    {
      TCritGuard inner(*section);  // the same thread enters again
      entered->set_value();
      released->wait();
    }
    // Left once of twice: the section is still held.
    released->wait();
    return true;
  });
  ASSERT_EQ(enteredTwice.wait_for(kLimit), std::future_status::ready) << "the second entry hung";

  std::future<bool> other = onThread([section] {
    const bool entered = section->TryEnter();
    if (entered) section->Leave();
    return entered;
  });
  ASSERT_EQ(other.wait_for(kLimit), std::future_status::ready);
  EXPECT_FALSE(other.get()) << "another thread entered a held section";

  // Released only after the other thread has answered, so that its TryEnter met a held section.
  release.set_value();
  ASSERT_EQ(owner.wait_for(kLimit), std::future_status::ready);
  std::future<bool> after = onThread([section] {
    TCritGuard guard(*section);
    return true;
  });
  ASSERT_EQ(after.wait_for(kLimit), std::future_status::ready) << "the section stayed held after both leaves";
}
