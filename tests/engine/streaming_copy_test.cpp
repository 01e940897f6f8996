#include "engine/streaming_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

using namespace EFS;

namespace {

struct TCopyCase {
  size_t destinationOffset;  // from a 4096-aligned start
  size_t sourceOffset;
  size_t bytes;
};

}  // namespace

// Whole lines to an aligned destination go past the caches; anything else falls back to an
// ordinary copy. Either way exactly the bytes asked for arrive, and nothing around them changes.
TEST(StreamingCopy, CopiesExactlyTheBytesAskedForWhateverTheirAlignment) {
  const TCopyCase cases[] = {
      {0, 0, 4096},     {0, 3, 4096}, {0, 0, 64 * 3}, {64, 5, 8192}, {16, 0, 4096},
      {0, 0, 4096 + 1}, {0, 0, 63},   {0, 0, 0},      {1, 1, 200},
  };
  constexpr size_t kRoom = 3 * 4096;
  std::vector<uint8_t> source(kRoom);
  std::iota(source.begin(), source.end(), uint8_t{1});
  auto* destination = static_cast<uint8_t*>(std::aligned_alloc(4096, kRoom));
  ASSERT_NE(destination, nullptr);
  for (const TCopyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "destination +" << c.destinationOffset << ", source +" << c.sourceOffset << ", "
                                    << c.bytes << " bytes");
    std::fill(destination, destination + kRoom, uint8_t{0xEE});
    StreamingCopy(destination + c.destinationOffset, source.data() + c.sourceOffset, c.bytes);
    StreamingCopyFence();
    for (size_t i = 0; i < kRoom; ++i) {
      const bool copied = i >= c.destinationOffset && i < c.destinationOffset + c.bytes;
      const uint8_t expected = copied ? source[c.sourceOffset + i - c.destinationOffset] : uint8_t{0xEE};
      ASSERT_EQ(destination[i], expected) << "at byte " << i;
    }
  }
  std::free(destination);
}
