// The copy loop with and without its helper thread, over scripted chunks: every byte arrives in
// order, progress and cancel stay on the calling thread, and a failure on either side fails the
// copy without a chunk read past it or a helper left running.
#include "fileman/chunk_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fileman/fileman.h"
#include "fileman/support/gui_application.h"

namespace {

constexpr uint64_t kChunk = 4 * 1024 * 1024;

struct TSideFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

uint8_t PatternByte(size_t chunk, uint64_t at) { return static_cast<uint8_t>(chunk * 131 + at * 7 + (at >> 9)); }

// Chunks of the given sizes, one a read, then the end; the read of chunk failRead raises.
class TScriptedSource {
 public:
  TScriptedSource(std::vector<uint64_t> sizes, std::optional<size_t> failRead)
      : sizes_(std::move(sizes)), failRead_(failRead) {}

  uint64_t Read(uint8_t* buffer, uint64_t capacity) {
    const size_t chunk = reads++;
    threads.push_back(std::this_thread::get_id());
    if (failRead_ == chunk) throw TSideFailure("read failed");
    if (chunk >= sizes_.size()) return 0;
    EXPECT_LE(sizes_[chunk], capacity);
    for (uint64_t at = 0; at < sizes_[chunk]; ++at) buffer[at] = PatternByte(chunk, at);
    return sizes_[chunk];
  }
  std::vector<uint8_t> Bytes(size_t chunks) const {
    std::vector<uint8_t> bytes;
    for (size_t chunk = 0; chunk < chunks && chunk < sizes_.size(); ++chunk)
      for (uint64_t at = 0; at < sizes_[chunk]; ++at) bytes.push_back(PatternByte(chunk, at));
    return bytes;
  }

  // Every read of one copy runs on one thread; these are looked at once the copy is over.
  size_t reads = 0;
  std::vector<std::thread::id> threads;

 private:
  std::vector<uint64_t> sizes_;
  std::optional<size_t> failRead_;
};

class TScriptedSink {
 public:
  explicit TScriptedSink(std::optional<size_t> failWrite) : failWrite_(failWrite) {}
  void Write(const uint8_t* data, uint64_t count) {
    const size_t chunk = writes++;
    threads.push_back(std::this_thread::get_id());
    if (failWrite_ == chunk) throw TSideFailure("write failed");
    bytes.insert(bytes.end(), data, data + count);
  }
  size_t writes = 0;
  std::vector<uint8_t> bytes;
  std::vector<std::thread::id> threads;

 private:
  std::optional<size_t> failWrite_;
};

struct TPumpCase {
  const char* name;
  TChunkOverlap overlap;
};
void PrintTo(const TPumpCase& pumpCase, std::ostream* out) { *out << pumpCase.name; }

class ChunkPumpTest : public ::testing::TestWithParam<TPumpCase> {
 protected:
  void SetUp() override {
    FileManTesting::EnsureGuiApplication();
    fileMan_.OnFileProgress = [this](TFileMan*, const QString&, uint64_t done, uint64_t, bool& cancel) {
      reports.push_back(done);
      reportThreads.push_back(std::this_thread::get_id());
      if (cancelAtReport == reports.size()) cancel = true;
    };
  }

  uint64_t Pump(TScriptedSource& source, TScriptedSink& sink) {
    TFileProgressReport report(fileMan_, QStringLiteral("a to b"), 0);
    return PumpChunks([&](uint8_t* buffer, uint64_t capacity) { return source.Read(buffer, capacity); },
                      [&](const uint8_t* data, uint64_t count) { sink.Write(data, count); }, &report,
                      GetParam().overlap);
  }

  // Whether every call of the side ran on the test's own thread.
  static bool OnCallingThread(const std::vector<std::thread::id>& ids) {
    for (const std::thread::id id : ids)
      if (id != std::this_thread::get_id()) return false;
    return true;
  }

  std::vector<uint64_t> reports;
  std::vector<std::thread::id> reportThreads;
  size_t cancelAtReport = 0;  // 1 for the first report; 0 never

 private:
  TFileMan fileMan_;
};

TEST_P(ChunkPumpTest, EveryChunkArrivesInOrderWithReportsOnTheCallingThread) {
  // Full chunks, a short one in the middle and a short last one; then many tiny ones, which
  // turn the buffers over far more often than a real copy does.
  std::vector<uint64_t> tiny(2000);
  for (size_t i = 0; i < tiny.size(); ++i) tiny[i] = 1 + i % 97;
  for (const std::vector<uint64_t>& sizes : {std::vector<uint64_t>{kChunk, 1000, kChunk, 17}, tiny}) {
    reports.clear();
    reportThreads.clear();
    TScriptedSource source(sizes, std::nullopt);
    TScriptedSink sink(std::nullopt);
    const uint64_t copied = Pump(source, sink);

    EXPECT_EQ(sink.bytes, source.Bytes(sizes.size()));
    EXPECT_EQ(copied, sink.bytes.size());
    EXPECT_EQ(source.reads, sizes.size() + 1);
    std::vector<uint64_t> expected;
    for (uint64_t done = 0; const uint64_t size : sizes) expected.push_back(done += size);
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(OnCallingThread(reportThreads));
    // The safe's side never leaves the calling thread; the disk's side does where asked.
    EXPECT_EQ(OnCallingThread(source.threads), GetParam().overlap != TChunkOverlap::ReadAhead);
    EXPECT_EQ(OnCallingThread(sink.threads), GetParam().overlap != TChunkOverlap::WriteBehind);
  }
}

TEST_P(ChunkPumpTest, FailedReadFailsTheCopyAndNothingIsReadPastIt) {
  TScriptedSource source({kChunk, kChunk, kChunk, kChunk}, 2);
  TScriptedSink sink(std::nullopt);
  EXPECT_THROW(Pump(source, sink), TSideFailure);
  EXPECT_EQ(source.reads, 3u);
  // What was written is a beginning of the file, never more than came before the failure;
  // the caller drops it whole.
  std::vector<uint8_t> before = source.Bytes(2);
  ASSERT_LE(sink.bytes.size(), before.size());
  before.resize(sink.bytes.size());
  EXPECT_EQ(sink.bytes, before);
}

TEST_P(ChunkPumpTest, FailedWriteFailsTheCopyAndTheReadsStopSoonAfter) {
  TScriptedSource source(std::vector<uint64_t>(12, kChunk), std::nullopt);
  TScriptedSink sink(1);
  EXPECT_THROW(Pump(source, sink), TSideFailure);
  EXPECT_EQ(sink.writes, 2u);
  EXPECT_EQ(sink.bytes, source.Bytes(1));
  // At most the two buffers and the chunk in hand run ahead of the failed write.
  EXPECT_LE(source.reads, 5u);
  EXPECT_LE(reports.size(), 3u);
}

TEST_P(ChunkPumpTest, CancelEndsTheCopyAfterTheReportedChunk) {
  TScriptedSource source(std::vector<uint64_t>(12, kChunk), std::nullopt);
  TScriptedSink sink(std::nullopt);
  cancelAtReport = 2;
  EXPECT_EQ(Pump(source, sink), 2 * kChunk);
  EXPECT_EQ(reports, (std::vector<uint64_t>{kChunk, 2 * kChunk}));
  EXPECT_LE(sink.bytes.size(), 2 * kChunk);
  EXPECT_LE(source.reads, 4u);
}

// A read the helper made beyond the cancelled chunk was never the copy's: its failure is not
// raised, and the user sees the cancel as without the helper.
TEST_P(ChunkPumpTest, FailureOfAReadAheadPastTheCancelIsNotRaised) {
  TScriptedSource source({kChunk, kChunk, kChunk}, 2);
  TScriptedSink sink(std::nullopt);
  cancelAtReport = 2;
  EXPECT_EQ(Pump(source, sink), 2 * kChunk);
  EXPECT_LE(sink.bytes.size(), 2 * kChunk);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, ChunkPumpTest,
                         ::testing::Values(TPumpCase{"InTurns", TChunkOverlap::None},
                                           TPumpCase{"ReadAhead", TChunkOverlap::ReadAhead},
                                           TPumpCase{"WriteBehind", TChunkOverlap::WriteBehind}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shape a known size gives a copy written behind: a small file stays on the calling thread,
// a large one lets the reads run ahead of a slow disk by a bounded number of chunks, and the
// chunks that wait for the disk side by side go to it in one write.
class ChunkPumpShapeTest : public ::testing::Test {
 protected:
  void SetUp() override { FileManTesting::EnsureGuiApplication(); }

  uint64_t Pump(TScriptedSource& source, const TChunkWriter& write, uint64_t expectedBytes) {
    return PumpChunks([&](uint8_t* buffer, uint64_t capacity) { return source.Read(buffer, capacity); }, write, nullptr,
                      TChunkOverlap::WriteBehind, expectedBytes);
  }
};

TEST_F(ChunkPumpShapeTest, SmallFileIsCopiedOnTheCallingThreadAndBeyondItsSize) {
  // The file turns out longer than expected: what comes beyond is copied all the same.
  TScriptedSource source({1000, 3000}, std::nullopt);
  TScriptedSink sink(std::nullopt);
  Pump(
      source, [&](const uint8_t* data, uint64_t count) { sink.Write(data, count); }, 1000);
  EXPECT_EQ(sink.bytes, source.Bytes(2));
  EXPECT_TRUE(std::all_of(sink.threads.begin(), sink.threads.end(),
                          [](std::thread::id id) { return id == std::this_thread::get_id(); }));
}

TEST_F(ChunkPumpShapeTest, ChunksWaitingForASlowDiskAreWrittenTogetherInOrder) {
  std::vector<uint64_t> sizes(20, kChunk);
  sizes.push_back(4097);
  TScriptedSource source(sizes, std::nullopt);
  TScriptedSink sink(std::nullopt);
  std::vector<uint64_t> writes;
  const uint64_t copied = Pump(
      source,
      [&](const uint8_t* data, uint64_t count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        writes.push_back(count);
        sink.Write(data, count);
      },
      20 * kChunk + 4097);
  EXPECT_EQ(copied, 20 * kChunk + 4097);
  EXPECT_EQ(sink.bytes, source.Bytes(sizes.size()));
  EXPECT_LT(writes.size(), sizes.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_LE(writes[i], 4 * kChunk);
    // Only the last write may end within a chunk.
    if (i + 1 < writes.size()) {
      EXPECT_EQ(writes[i] % kChunk, 0u);
    }
  }
}

TEST_F(ChunkPumpShapeTest, FailedWriteStopsTheReadsWithinTheBuffers) {
  TScriptedSource source(std::vector<uint64_t>(40, kChunk), std::nullopt);
  EXPECT_THROW(Pump(
                   source,
                   [](const uint8_t*, uint64_t) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                     throw TSideFailure("write failed");
                   },
                   40 * kChunk),
               TSideFailure);
  // Eight buffers, and the read that found none left.
  EXPECT_LE(source.reads, 9u);
}

}  // namespace
