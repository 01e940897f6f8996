#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
  block.Unpin();
  EXPECT_EQ(block.Pins(), 0);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block.Buffer()[i], 0) << "new buffers are zeroed";

  block.SetFlags(bfDirty | bfValid);
  block.Buffer()[0] = 0xAB;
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

TEST(CritSection, IsReentrant) {
  TCritSection section;
  TCritGuard outer(section);
  TCritGuard inner(section);
  SUCCEED();
}
