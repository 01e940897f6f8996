/*
 * Lets Qt read an engine stream as a random-access device. Reads, seeks and size queries reach the
 * stream through Guarded, which takes the lock, turns an exception into false and keeps the first
 * error text. The lock is recursive because seek and readData already hold it when they call
 * size() or Guarded.
 */
#include "viewers/stream/ef_stream_device.h"

#include <QtGlobal>
#include <limits>

#include "engine/efexception.h"

TEFStreamDevice::TEFStreamDevice(std::unique_ptr<EFS::TEFStream> stream, QObject* parent)
    : QIODevice(parent), stream_(std::move(stream)) {
  if (stream_) {
    Guarded([&] { stream_->Seek(int64_t{0}, EFS::TEFStream::TSeekOrigin::soBeginning); });
    // Unbuffered, so that Qt reads nothing ahead into a buffer of its own. Without a stream the
    // device stays closed.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
}

TEFStreamDevice::~TEFStreamDevice() { Release(); }

template <typename Body>
bool TEFStreamDevice::Guarded(Body&& body) const {
  std::lock_guard guard(lock_);
  if (!stream_) return false;
  try {
    body();
    return true;
  } catch (const EFS::EFException& error) {
    if (lastError_.isEmpty()) lastError_ = QString::fromStdU16String(error.Message);
  } catch (const std::exception& error) {
    if (lastError_.isEmpty()) lastError_ = QString::fromLocal8Bit(error.what());
  }
  return false;
}

QString TEFStreamDevice::LastError() const {
  std::lock_guard guard(lock_);
  return lastError_;
}

bool TEFStreamDevice::Failed() const { return !LastError().isEmpty(); }

void TEFStreamDevice::Release() {
  if (isOpen()) QIODevice::close();
  std::lock_guard guard(lock_);
  if (!stream_) return;
  try {
    stream_.reset();
  } catch (const EFS::EFException& error) {
    // The handle is gone either way; the text is kept for whoever asks.
    stream_.release();
    if (lastError_.isEmpty()) lastError_ = QString::fromStdU16String(error.Message);
  }
}

qint64 TEFStreamDevice::size() const {
  std::lock_guard guard(lock_);
  // Only a successful query is cached; after a failure size_ stays -1 and the next call asks the
  // engine again.
  if (size_ < 0) {
    int64_t size = 0;
    if (!Guarded([&] { size = stream_->Size(); })) return 0;
    size_ = size;
  }
  return size_;
}

bool TEFStreamDevice::seek(qint64 position) {
  std::lock_guard guard(lock_);
  // A position equal to the size is allowed: it is the end of the file.
  if (position < 0 || position > size()) return false;
  int64_t reached = -1;
  if (!Guarded([&] { reached = stream_->Seek(int64_t{position}, EFS::TEFStream::TSeekOrigin::soBeginning); }))
    return false;
  if (reached != position) return false;
  // Qt's own position moves only after the engine has reached the same place, so the two stay in
  // step.
  return QIODevice::seek(position);
}

qint64 TEFStreamDevice::readData(char* data, qint64 maxSize) {
  std::lock_guard guard(lock_);
  if (!stream_) return -1;
  qint64 total = 0;
  const bool ok = Guarded([&] {
    // The engine's stream moves at most a signed 32-bit count a call.
    while (total < maxSize) {
      // A request of 5368709120 bytes is read as 2147483647, 2147483647 and 1073741826.
      const auto chunk = static_cast<int32_t>(qMin<qint64>(maxSize - total, std::numeric_limits<int32_t>::max()));
      const int32_t read = stream_->Read(data + total, chunk);
      if (read <= 0) break;
      total += read;
    }
  });
  // An error part way gives -1, even when earlier chunks were read.
  return ok ? total : -1;
}

qint64 TEFStreamDevice::writeData(const char*, qint64) { return -1; }
