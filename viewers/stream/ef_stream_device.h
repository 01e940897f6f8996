#pragma once
// A read-only QIODevice over one file inside the safe, for the Qt readers of the viewers (image
// decoders, the PDF library, the media player). It owns its TEFStream and forwards every read and
// seek to it, so no clear copy of the file exists anywhere. No engine error crosses into Qt: a
// failing call reports failure to Qt and keeps the engine's text for the opener in LastError().
// The media player reads on a thread of its own, so every call on the stream holds one lock.
#include <QIODevice>
#include <QString>
#include <memory>
#include <mutex>

#include "engine/efstream.h"

class TEFStreamDevice : public QIODevice {
  Q_OBJECT

 public:
  // Takes over the stream; the device is opened for reading, at position 0.
  explicit TEFStreamDevice(std::unique_ptr<EFS::TEFStream> stream, QObject* parent = nullptr);
  ~TEFStreamDevice() override;

  // The text of the first engine error met since the device was made; empty when none was met.
  QString LastError() const;
  bool Failed() const;

  // Closes the device and frees the stream, which closes the file's handle at once; an error
  // of that close is kept like the others. Later reads fail.
  void Release();

  bool isSequential() const override { return false; }
  qint64 size() const override;
  bool seek(qint64 position) override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  // Runs an engine call under the lock; an engine error is kept and gives false.
  template <typename Body>
  bool Guarded(Body&& body) const;

  mutable std::recursive_mutex lock_;
  std::unique_ptr<EFS::TEFStream> stream_;
  mutable QString lastError_;
  mutable qint64 size_ = -1;
};
