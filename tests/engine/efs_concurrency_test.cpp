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
      TEFStream stream(u"/movie", TEFStream::fmOpenRead, &fs_);
      std::string bytes(movie.size(), '\0');
      int32_t done = 0;
      while (done < static_cast<int32_t>(bytes.size())) {
        const int32_t read = stream.Read(bytes.data() + done, 16 * 1024);
        ASSERT_GT(read, 0);
        done += read;
      }
      EXPECT_EQ(bytes, movie);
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
