// The check the fault harnesses judge a recovered tree by: a file's blocks may run ahead of the
// recovered state by in-place writes, each block whole, but never hold other bytes.
#include "prefix_check.h"

#include <gtest/gtest.h>

#include "random_workload.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t kBlock = 4096;
const std::string kPath = "/file";

TTreeModel OneFile() {
  TTreeModel tree;
  std::string bytes(3 * kBlock, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  tree.Files[kPath] = TModelFile{tree.NextId++, bytes};
  return tree;
}

// A seed whose first operation writes over the file in place, from within its first block
// into its second.
uint64_t SeedOfASpanningWrite(TOp& write) {
  for (uint64_t seed = 1; seed < 100000; ++seed) {
    TRandomWorkload workload(OneFile(), seed);
    write = workload.Next();
    if (write.Kind == TOpKind::Write && write.Position < kBlock - 10 && write.Position + write.Length > kBlock + 10 &&
        write.Position + write.Length < 2 * kBlock)
      return seed;
  }
  ADD_FAILURE() << "no seed gives such a write";
  return 0;
}

TEST(PrefixCheck, AcceptsWholeBlocksOfALaterWriteAndNothingElse) {
  TOp write;
  const uint64_t seed = SeedOfASpanningWrite(write);
  ASSERT_NE(seed, 0u);
  const TTreeModel before = OneFile();
  TTreeModel after = before;
  Apply(after, write);
  const std::string& old = before.Files.at(kPath).Bytes;
  const std::string& now = after.Files.at(kPath).Bytes;

  // The first block from one state, the rest from the other.
  const std::string newFirstBlock = now.substr(0, kBlock) + old.substr(kBlock);
  const std::string newSecondBlock = old.substr(0, kBlock) + now.substr(kBlock);
  // Half of what the write put into the first block: no block write leaves that.
  const size_t half = write.Position + (kBlock - write.Position) / 2;
  const std::string tornBlock = now.substr(0, half) + old.substr(half);
  std::string strayByte = old;
  strayByte[2 * kBlock + 5] ^= 0x40;
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
  };
  const Case cases[] = {
      {"the state before", old, true},
      {"the state after", now, true},
      {"the first block written ahead", newFirstBlock, true},
      {"the second block written ahead", newSecondBlock, true},
      {"a block torn within the write", tornBlock, false},
      {"a byte no write put there", strayByte, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeModel recovered = before;
    recovered.Files.at(kPath).Bytes = c.bytes;
    const TPrefixMatch match = MatchPrefix(before, seed, 0, 1, recovered);
    EXPECT_EQ(match.Found, c.found) << match.Difference;
  }
}

TEST(PrefixCheck, ABlockAheadIsRefusedOnceItsWriteIsInTheState) {
  TOp write;
  const uint64_t seed = SeedOfASpanningWrite(write);
  ASSERT_NE(seed, 0u);
  TTreeModel after = OneFile();
  Apply(after, write);
  // The write done, an older block is lost data, whichever state is looked for.
  TTreeModel recovered = after;
  recovered.Files.at(kPath).Bytes.replace(0, kBlock, OneFile().Files.at(kPath).Bytes.substr(0, kBlock));
  EXPECT_FALSE(MatchPrefix(OneFile(), seed, 1, 1, recovered).Found);
}

}  // namespace
}  // namespace EFS::Testing
