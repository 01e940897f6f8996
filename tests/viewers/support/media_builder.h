#pragma once
// Short media files written byte by byte for the media player's tests: a PCM WAV tone and an
// uncompressed AVI video of flat-coloured frames. A marker can ride along in the files' own
// padding, for the tests that look for clear copies.
#include <QByteArray>

namespace ViewerTesting {

// 16-bit mono PCM at 8000 Hz.
QByteArray BuildWav(int milliseconds, const QByteArray& marker = QByteArray());
// 24-bit frames of width x height at the frame rate.
QByteArray BuildAvi(int width, int height, int frames, int framesPerSecond, const QByteArray& marker = QByteArray());

}  // namespace ViewerTesting
