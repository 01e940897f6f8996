// The QIODevice over a file of the safe: Qt readers see the file's bytes, seeks within it and
// its size; engine errors never leave as exceptions and are kept for the opener.
#include <QImageReader>

#include "engine/efexception.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/stream/ef_stream_device.h"

namespace {

class StreamDeviceTest : public ViewerTesting::ViewerSafeTest {};

QByteArray Pattern(int size) {
  QByteArray bytes(size, '\0');
  for (int index = 0; index < size; ++index) bytes[index] = static_cast<char>((index * 7 + index / 251) & 0xFF);
  return bytes;
}

TEST_F(StreamDeviceTest, ReadsSeeksAndSizesLikeTheFile) {
  const QByteArray bytes = Pattern(300000);  // several engine blocks
  PutDocument(QStringLiteral("/data.bin"), bytes);
  TEFStreamDevice device(OpenSafeStream(QStringLiteral("/data.bin")));
  ASSERT_TRUE(device.isOpen());
  EXPECT_FALSE(device.isSequential());
  EXPECT_EQ(device.size(), bytes.size());
  EXPECT_EQ(device.readAll(), bytes);
  EXPECT_TRUE(device.atEnd());
  EXPECT_EQ(device.read(10), QByteArray());

  struct Case {
    qint64 position;
    int length;
  };
  for (const Case c : {Case{0, 1}, Case{4095, 2}, Case{123456, 5000}, Case{299990, 10}}) {
    ASSERT_TRUE(device.seek(c.position)) << c.position;
    EXPECT_EQ(device.pos(), c.position);
    EXPECT_EQ(device.read(c.length), bytes.mid(c.position, c.length)) << c.position;
  }
  // Outside the file the position stays.
  ASSERT_TRUE(device.seek(10));
  EXPECT_FALSE(device.seek(-1));
  EXPECT_FALSE(device.seek(bytes.size() + 1));
  EXPECT_EQ(device.pos(), 10);
  EXPECT_EQ(device.read(3), bytes.mid(10, 3));
  EXPECT_TRUE(device.LastError().isEmpty());
  EXPECT_EQ(device.write("x", 1), -1);  // read-only: the viewers never write
}

TEST_F(StreamDeviceTest, AnEmptyFileReadsNothing) {
  PutDocument(QStringLiteral("/empty.bin"), QByteArray());
  TEFStreamDevice device(OpenSafeStream(QStringLiteral("/empty.bin")));
  EXPECT_EQ(device.size(), 0);
  EXPECT_TRUE(device.readAll().isEmpty());
  EXPECT_FALSE(device.Failed());
}

TEST_F(StreamDeviceTest, AnEngineErrorBecomesAFailedReadWithTheEnginesText) {
  PutDocument(QStringLiteral("/data.bin"), Pattern(5000));
  auto stream = OpenSafeStream(QStringLiteral("/data.bin"));
  // Closing the handle under the stream makes every later engine call fail.
  Engine().Close(stream->Handle());
  TEFStreamDevice device(std::move(stream));
  char buffer[16];
  EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
  EXPECT_TRUE(device.Failed());
  EXPECT_FALSE(device.LastError().isEmpty());
  // A Qt reader on top sees a failure, not an exception.
  device.seek(0);
  QImageReader reader(&device, "png");
  EXPECT_TRUE(reader.read().isNull());
  const QString first = device.LastError();
  device.Release();
  EXPECT_EQ(device.LastError(), first);
}

TEST_F(StreamDeviceTest, ReleaseClosesTheFileSoItCanBeRemoved) {
  PutDocument(QStringLiteral("/data.bin"), Pattern(100));
  TEFStreamDevice device(OpenSafeStream(QStringLiteral("/data.bin")));
  EXPECT_THROW(Engine().Remove(u"/data.bin"), EFS::EFException);  // still open
  device.Release();
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(device.read(1), QByteArray());
  Engine().Remove(u"/data.bin");
}

}  // namespace
