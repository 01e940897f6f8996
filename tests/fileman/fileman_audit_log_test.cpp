// The audit log file in a real safe, byte for byte: creation, records, the ring, clearing,
// resetting and the repair of a damaged header.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <span>

#include "fileman/audit_log_codec.h"
#include "fileman/support/safe_fixture.h"
#include "platform/wall_clock.h"

namespace {

using namespace FileManTesting;

// The layout these tests rely on is a 24-byte header followed by slots of 1088 bytes. 4818 whole
// slots fit: 24 + 4818 * 1088 = 5242008, which is kLastSlotEnd. The remaining 872 bytes up to
// kLogSize are too short for a record and stay zero.
constexpr char16_t kLogPath[] = u"/$$$eventlog$$$.txt";
constexpr uint64_t kLogSize = 5242880;
constexpr uint64_t kLastSlotEnd = 5242008;

// Assembles the value byte by byte, lowest first, so the file's byte order is checked
// independently of the codec and of the host. The bytes EB B1 34 00 give 0x0034B1EB. The width may
// be at most 8, and the caller must keep offset + width inside the vector.
uint64_t Le(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Stops at the first zero unit or after the given number of units, so a field filled to its end
// without a terminator is still read within its bounds.
std::u16string TextAt(const std::vector<uint8_t>& bytes, size_t offset, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const auto unit = static_cast<char16_t>(Le(bytes, offset + 2 * i, 2));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

std::u16string Source(const TLogEntry& entry) { return std::u16string(entry.Source.data()); }

// Works on a log inside a mounted container. ReadLog takes a fresh copy of the whole file, and the
// other helpers decode from that copy, so a test has to read again after each write to see its
// effect.
class AuditLogTest : public SafeTest {
 protected:
  std::vector<uint8_t> ReadLog() { return ReadSafeFile(kLogPath); }

  TLogHeader HeaderOf(const std::vector<uint8_t>& log) const {
    // The span has a fixed extent of 24, so the log must hold at least that many bytes; a shorter
    // vector would be read past its end.
    return DecodeLogHeader(std::span<const uint8_t, 24>(log.data(), 24));
  }
  TLogEntry RecordAt(const std::vector<uint8_t>& log, uint64_t offset) const {
    return DecodeLogEntry(std::span<const uint8_t, 1088>(log.data() + offset, 1088));
  }
  // Every record from offset 24 up to the high-water mark, as the viewer reads them.
  std::vector<TLogEntry> Records(const std::vector<uint8_t>& log) const {
    std::vector<TLogEntry> records;
    // The order is that of the slots, not of age: once the ring has wrapped, the newest record can
    // stand before the oldest. A mark of 24 gives an empty list.
    for (uint64_t offset = 24; offset < HeaderOf(log).HighWaterMark; offset += 1088)
      records.push_back(RecordAt(log, offset));
    return records;
  }

  // Queues count records named "record <first + i>" in one session and flushes them.
  void WriteRecords(int count, int first = 0) {
    // FlushLog leaves the written records in the queue, so without a new session here a second
    // call would write the first call's records again.
    fileMan->BeginLogSession();
    for (int i = 0; i < count; ++i) {
      fileMan->AddLogEntry(loCopy, u"record " + QString::number(first + i).toStdU16String(), u"/to");
    }
    fileMan->FlushLog();
  }

  // The log is empty: zeros throughout but for the empty header.
  void ExpectEmptyLog() {
    const std::vector<uint8_t> log = ReadLog();
    // A fatal failure leaves this helper but not the test that called it. It also guards the scan
    // below, which starts 24 bytes in and needs a log at least that long.
    ASSERT_EQ(log.size(), kLogSize);
    EXPECT_EQ(HeaderOf(log), TLogHeader{});
    EXPECT_TRUE(std::all_of(log.begin() + 24, log.end(), [](uint8_t byte) { return byte == 0; }));
    // The header held in memory has to agree with the one in the file, because later writes take
    // their position from it.
    EXPECT_EQ(fileMan->LogHeader, TLogHeader{});
  }
};

TEST_F(AuditLogTest, NewLogIsFiveMebibytesOfZerosBehindItsHeader) {
  EXPECT_FALSE(Engine().Exists(kLogPath));
  fileMan->OpenLog();
  ASSERT_TRUE(fileMan->LogStream);
  const std::vector<uint8_t> log = ReadLog();
  ASSERT_EQ(log.size(), kLogSize);
  // Both positions start at 24, the first byte behind the header: nothing is recorded yet and the
  // next record goes into the first slot. The raw bytes are checked here so that an error shared
  // by encoder and decoder cannot hide.
  EXPECT_EQ(Le(log, 0, 8), 24u);
  EXPECT_EQ(Le(log, 8, 8), 24u);
  EXPECT_EQ(Le(log, 16, 4), 0x0034B1EBu);
  EXPECT_EQ(Le(log, 20, 4), 0u);
  ExpectEmptyLog();
}

TEST_F(AuditLogTest, OneRecordWithEveryFieldInPlace) {
  fileMan->OpenLog();
  fileMan->KeySafe->Level = TAccessLevel::Private;
  fileMan->BeginLogSession();
  fileMan->IPAddress = QStringLiteral("192.168.7.21");
  // The clock the log stamps with: time() reads a coarser clock that can lag it by a tick.
  const auto before = static_cast<int32_t>(Platform::WallClockSeconds());
  fileMan->AddLogEntryW(loUpload, QStringLiteral("/home/user/Bericht \u00fcber \U0001F600.txt"),
                        QStringLiteral("/Private/Bericht.txt"));
  const auto after = static_cast<int32_t>(Platform::WallClockSeconds());
  EXPECT_EQ(fileMan->PendingLog.size(), 1u);
  fileMan->FlushLog();

  const std::vector<uint8_t> log = ReadLog();
  // One record moves both positions from 24 to 24 + 1088 = 1112.
  EXPECT_EQ(Le(log, 0, 8), 1112u);
  EXPECT_EQ(Le(log, 8, 8), 1112u);
  EXPECT_EQ(Le(log, 16, 4), 0x0034B1EBu);
  // Offsets within the record: signature at 0, time at 4, level at 8, operation at 9, source at
  // 10, destination at 530, address at 1050, two zero bytes at 1082 and the closing signature at
  // 1084. Each path field has 260 units of two bytes, hence the step of 520 from 10 to 530.
  const size_t r = 24;
  EXPECT_EQ(Le(log, r + 0, 4), 0x0016391Cu);
  const auto time = static_cast<int32_t>(Le(log, r + 4, 4));
  EXPECT_GE(time, before);
  EXPECT_LE(time, after);
  EXPECT_EQ(log[r + 8], 3);  // Private
  EXPECT_EQ(log[r + 9], 4);  // Upload
  // The emoji lies outside the basic plane and takes two UTF-16 units, so this also shows that a
  // surrogate pair is stored intact.
  EXPECT_EQ(TextAt(log, r + 10, 260), u"/home/user/Bericht \u00fcber \U0001F600.txt");
  EXPECT_EQ(TextAt(log, r + 530, 260), u"/Private/Bericht.txt");
  EXPECT_EQ(TextAt(log, r + 1050, 16), u"192.168.7.21");
  EXPECT_EQ(Le(log, r + 1082, 2), 0u);
  EXPECT_EQ(Le(log, r + 1084, 4), 0x001E6A30u);
  EXPECT_TRUE(std::all_of(log.begin() + 1112, log.end(), [](uint8_t byte) { return byte == 0; }));
  // The queue keeps its records until the next session begins.
  EXPECT_EQ(fileMan->PendingLog.size(), 1u);
  fileMan->BeginLogSession();
  EXPECT_TRUE(fileMan->PendingLog.empty());
}

TEST_F(AuditLogTest, LongPathsAreStoredShortenedAndTerminated) {
  fileMan->OpenLog();
  fileMan->BeginLogSession();
  // The first path has 259 units, the longest that fits a field of 260 together with its
  // terminator, and must come back unchanged. The second has 6 + 290 + 8 = 304 units and must be
  // shortened.
  const std::u16string exact = u"/" + std::u16string(258, u'e');
  const std::u16string longer = u"/Docs/" + std::u16string(290, u'l') + u"/end.txt";
  fileMan->AddLogEntry(loCopy, exact, longer);
  fileMan->FlushLog();
  const TLogEntry entry = RecordAt(ReadLog(), 24);
  EXPECT_EQ(Source(entry), exact);
  const std::u16string destination(entry.Destination.data());
  EXPECT_EQ(destination.size(), 259u);
  EXPECT_EQ(entry.Destination[259], u'\0');
  EXPECT_TRUE(destination.starts_with(u"/Docs/"));
  // The cut is made in the middle: the beginning and the file name survive, with three dots in
  // front of the last part.
  EXPECT_TRUE(destination.ends_with(u".../end.txt"));
}

TEST_F(AuditLogTest, NoAddressKnownLeavesTheFieldZero) {
  fileMan->OpenLog();
  fileMan->IPAddress.clear();
  fileMan->AddLogEntry(loDelete, u"/gone", u"");
  fileMan->FlushLog();
  const std::vector<uint8_t> log = ReadLog();
  // The range runs from the destination at 530 to the end of the address at 1082. The destination
  // was given as empty, so both fields have to be zero throughout.
  EXPECT_TRUE(std::all_of(log.begin() + 24 + 530, log.begin() + 24 + 1082, [](uint8_t byte) { return byte == 0; }));
}

TEST_F(AuditLogTest, FullRingThenTheOldestRecordIsReplaced) {
  fileMan->OpenLog();
  WriteRecords(4818);
  std::vector<uint8_t> log = ReadLog();
  EXPECT_EQ(HeaderOf(log).HighWaterMark, kLastSlotEnd);
  // A ring that has just become full keeps its next position at the end of the last slot. The
  // return to 24 happens with the following write, not with the one that fills the ring.
  EXPECT_EQ(HeaderOf(log).NextPosition, kLastSlotEnd);
  EXPECT_EQ(Source(RecordAt(log, kLastSlotEnd - 1088)), u"record 4817");
  EXPECT_TRUE(std::all_of(log.begin() + kLastSlotEnd, log.end(), [](uint8_t byte) { return byte == 0; }));

  WriteRecords(1, 4818);
  log = ReadLog();
  EXPECT_EQ(log.size(), kLogSize);
  EXPECT_EQ(HeaderOf(log).HighWaterMark, kLastSlotEnd);
  // Record 4818 took the first slot in place of record 0, so the next position is 24 + 1088 =
  // 1112. The mark stays at the end, since all slots still hold records.
  EXPECT_EQ(HeaderOf(log).NextPosition, 1112u);
  EXPECT_EQ(Source(RecordAt(log, 24)), u"record 4818");
  EXPECT_EQ(Source(RecordAt(log, 1112)), u"record 1");
  const std::vector<TLogEntry> records = Records(log);
  EXPECT_EQ(records.size(), 4818u);
  EXPECT_TRUE(std::all_of(records.begin(), records.end(), HasValidSignatures));
}

TEST_F(AuditLogTest, OneBatchRunsAcrossTheWrap) {
  fileMan->OpenLog();
  // Two slots are left free. Of the five records that follow, 4816 and 4817 fill them, and 4818 to
  // 4820 replace records 0 to 2.
  WriteRecords(4816);
  WriteRecords(5, 4816);  // two at the end, three from the start
  const std::vector<uint8_t> log = ReadLog();
  EXPECT_EQ(HeaderOf(log).HighWaterMark, kLastSlotEnd);
  EXPECT_EQ(HeaderOf(log).NextPosition, 24u + 3 * 1088);
  EXPECT_EQ(Source(RecordAt(log, kLastSlotEnd - 1088)), u"record 4817");
  EXPECT_EQ(Source(RecordAt(log, 24)), u"record 4818");
  EXPECT_EQ(Source(RecordAt(log, 24 + 2 * 1088)), u"record 4820");
  // The first slot behind the batch still holds its old record, so the wrapped part wrote no
  // further than its three slots.
  EXPECT_EQ(Source(RecordAt(log, 24 + 3 * 1088)), u"record 3");
}

TEST_F(AuditLogTest, EmptyBatchRewritesOnlyTheHeader) {
  fileMan->OpenLog();
  WriteRecords(2);
  const std::vector<uint8_t> before = ReadLog();
  fileMan->BeginLogSession();
  fileMan->FlushLog();
  EXPECT_EQ(ReadLog(), before);
}

TEST_F(AuditLogTest, ResetDropsTheRecordAndAllBehindIt) {
  fileMan->OpenLog();
  WriteRecords(30);
  // Offset 10904 is where record 10 starts, counting from 0. Resetting there keeps records 0 to 9
  // and makes this slot the next to be written.
  const uint64_t tenth = 24 + 10 * 1088;
  fileMan->ResetLog(tenth);
  std::vector<uint8_t> log = ReadLog();
  EXPECT_EQ(HeaderOf(log).HighWaterMark, tenth);
  EXPECT_EQ(HeaderOf(log).NextPosition, tenth);
  EXPECT_EQ(Records(log).size(), 10u);

  WriteRecords(1, 100);
  log = ReadLog();
  const std::vector<TLogEntry> records = Records(log);
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(Source(records[9]), u"record 9");
  // The new record directly follows record 9. Records 11 to 29 do not reappear, because the mark
  // now ends behind the new one.
  EXPECT_EQ(Source(records[10]), u"record 100");
}

TEST_F(AuditLogTest, ClearLeavesAnEmptyRingAndNoRecord) {
  fileMan->OpenLog();
  WriteRecords(5);
  fileMan->BeginLogSession();
  fileMan->ClearLog();
  ExpectEmptyLog();
  WriteRecords(1, 7);
  EXPECT_EQ(Source(RecordAt(ReadLog(), 24)), u"record 7");
}

TEST_F(AuditLogTest, LogSurvivesAnUnmount) {
  fileMan->OpenLog();
  WriteRecords(3);
  Remount();
  fileMan->OpenLog();
  // OpenLog has to take the position from the stored header; starting again at 24 would overwrite
  // record 0.
  EXPECT_EQ(fileMan->LogHeader.NextPosition, 24u + 3 * 1088);
  WriteRecords(1, 3);
  const std::vector<TLogEntry> records = Records(ReadLog());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(Source(records[0]), u"record 0");
  EXPECT_EQ(Source(records[3]), u"record 3");
}

TEST_F(AuditLogTest, DamagedHeaderIsRepairedToAnEmptyLog) {
  struct Case {
    const char* what;
    uint64_t highWater;
    uint64_t next;
    uint32_t signature;
  };
  // The signature is right in each case, so the positions alone must trigger the repair. 1113 lies
  // one byte past a boundary; 24 + 4819 * 1088 is one slot more than the ring has; in the last
  // case both values are valid boundaries, but next lies behind the mark.
  const Case cases[] = {
      {"next inside the header", 1112, 8, 0x0034B1EB},
      {"next off a record boundary", 2200, 1113, 0x0034B1EB},
      {"mark beyond the last slot", 24 + 4819 * 1088, 24, 0x0034B1EB},
      {"next beyond the mark", 1112, 2200, 0x0034B1EB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fileMan->OpenLog();
    WriteRecords(2);
    TLogHeader damaged;
    damaged.HighWaterMark = c.highWater;
    damaged.NextPosition = c.next;
    damaged.Signature = c.signature;
    const TLogHeaderBytes bytes = EncodeLogHeader(damaged);
    // The log is closed before its header is patched, so that the following OpenLog has to read
    // the damaged bytes from the file.
    fileMan->CloseLog();
    PatchSafeFile(kLogPath, 0, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    fileMan->OpenLog();
    ExpectEmptyLog();
    WriteRecords(1);
    EXPECT_EQ(HeaderOf(ReadLog()).NextPosition, 1112u);
  }
}

TEST_F(AuditLogTest, HeaderWithOnlyItsSignatureDamagedKeepsTheRecords) {
  fileMan->OpenLog();
  WriteRecords(2);
  const TLogHeader good = HeaderOf(ReadLog());
  TLogHeader damaged = good;
  damaged.Signature = 0x12345678;
  const TLogHeaderBytes bytes = EncodeLogHeader(damaged);
  fileMan->CloseLog();
  PatchSafeFile(kLogPath, 0, std::vector<uint8_t>(bytes.begin(), bytes.end()));

  fileMan->OpenLog();
  // Both positions are still 2200, a valid boundary, so they are trusted and the signature alone
  // is put right, in the file too.
  EXPECT_EQ(HeaderOf(ReadLog()), good);
  WriteRecords(1, 2);
  const std::vector<TLogEntry> records = Records(ReadLog());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Source(records[0]), u"record 0");
  EXPECT_EQ(Source(records[2]), u"record 2");
}

TEST_F(AuditLogTest, LogCutShortIsMadeWholeAgain) {
  fileMan->OpenLog();
  // Ten bytes do not even hold the header, so there is nothing to repair from and the whole log
  // has to be built anew.
  fileMan->LogStream->SetSize(int64_t{10});
  fileMan->OpenLog();
  ExpectEmptyLog();
}

TEST_F(AuditLogTest, ClosedLogWritesNothing) {
  fileMan->AddLogEntry(loCopy, u"/a", u"/b");
  fileMan->FlushLog();
  fileMan->ClearLog();
  fileMan->ResetLog(24);
  EXPECT_FALSE(Engine().Exists(kLogPath));
  // The entry was queued although no log is open, and neither the flush nor the clearing emptied
  // the queue.
  EXPECT_EQ(fileMan->PendingLog.size(), 1u);
}

TEST_F(AuditLogTest, FlushGivesTheEventLoopNoTurn) {
  fileMan->OpenLog();
  fileMan->BeginLogSession();
  for (int i = 0; i < 50; ++i) fileMan->AddLogEntry(loCopy, u"/a", u"/b");
  bool ranMeanwhile = false;
  // A zero timer fires as soon as the event loop runs. Its handler starts a new session, which
  // empties the queue, so a flush that processed events halfway would lose the records it is still
  // writing.
  QTimer::singleShot(0, [&] {
    ranMeanwhile = true;
    fileMan->BeginLogSession();
  });
  fileMan->FlushLog();
  EXPECT_FALSE(ranMeanwhile);
  EXPECT_EQ(Records(ReadLog()).size(), 50u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ranMeanwhile);
}

TEST_F(AuditLogTest, ViewerStreamReadsTheSameFile) {
  fileMan->OpenLog();
  WriteRecords(2);
  const std::unique_ptr<EFS::TEFStream> stream = fileMan->OpenLogStream();
  EXPECT_EQ(stream->Size(), static_cast<int64_t>(kLogSize));
  uint8_t header[24];
  ASSERT_EQ(stream->Read(header, 24), 24);
  EXPECT_EQ(DecodeLogHeader(header).HighWaterMark, 24u + 2 * 1088);
}

TEST_F(AuditLogTest, ViewerStreamMakesAMissingLogEmpty) {
  const std::unique_ptr<EFS::TEFStream> stream = fileMan->OpenLogStream();
  // Unlike OpenLog, the viewer's stream creates a missing file without header or zeros, so a
  // reader must cope with a size of 0.
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_TRUE(Engine().Exists(kLogPath));
}

TEST_F(AuditLogTest, LogStaysInTheRealRootAfterTheNameSpaceIsReRooted) {
  Engine().MakeDir(u"/Private");
  fileMan->OpenLog();
  fileMan->SetRootDir(QStringLiteral("/Private"));
  // The path now resolves below /Private, where there is no log. The stream opened earlier still
  // writes to the file in the real root, which the reopening after the remount confirms.
  EXPECT_FALSE(Engine().Exists(kLogPath));
  WriteRecords(1);
  Remount();
  fileMan->OpenLog();
  EXPECT_EQ(fileMan->LogHeader.NextPosition, 1112u);
}

}  // namespace
