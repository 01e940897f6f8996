// Two threads on one file system at once, as the media player's reader thread and the window's
// thread use it: the file system's lock serialises their calls.
#include <gtest/gtest.h>

#include <thread>

#include "efs_fixture.h"
#include "engine/efstream.h"

namespace EFS::Testing {
namespace {

class EfsConcurrency : public TEfsTest {};

TEST_F(EfsConcurrency, AReaderThreadAndAWriterThreadShareTheFileSystem) {
  const std::string movie(256 * 1024, 'm');
  WriteFile(u"/movie", movie);
  constexpr int kRounds = 20;

  std::thread reader([&] {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(ReadWithStream(fs_, u"/movie", movie.size(), 16 * 1024), movie);
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    const WideString name = u"/note" + Platform::FromUtf8(std::to_string(round));
    {
      TEFStream stream(name, TEFStream::fmCreate, &fs_);
      stream.Write("written beside the reader", 25);
    }
    EFS_FIND_DATA data;
    const uint64_t listing = fs_.FindFirst(u"/", data);
    while (fs_.FindNext(listing, data)) {
    }
    fs_.FindClose(listing);
    if (round % 2 == 1) fs_.Remove(name);
  }
  reader.join();
  EXPECT_EQ(ReadFile(u"/note0"), "written beside the reader");
  EXPECT_FALSE(fs_.Exists(u"/note1"));
}

}  // namespace
}  // namespace EFS::Testing
