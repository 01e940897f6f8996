/*
 * Builds RIFF files in memory, from the inside out: a chunk's size stands before its body, so each
 * body is finished before it is wrapped. The number writers append little-endian fields, Chunk
 * adds the name, size and padding, and List nests chunks under a type. Both builders end by
 * wrapping everything in one RIFF chunk, with a non-empty marker added as a last chunk of its own
 * that leaves the sound or picture data untouched.
 */
#include "viewers/support/media_builder.h"

#include <QList>
#include <cmath>

namespace ViewerTesting {

namespace {

// Low byte first, so 0x1234 becomes 34 12. Higher bits are dropped.
void Put16(QByteArray& out, quint32 value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(QByteArray& out, quint32 value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
// The size leaves out the padding byte: a 3-byte body is recorded as 3 but takes 12 bytes with its
// header and padding. The name must have at least four characters, as four are always copied.
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray out(id, 4);
  Put32(out, static_cast<quint32>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}
QByteArray List(const char* type, const QByteArray& body) { return Chunk("LIST", QByteArray(type, 4) + body); }

}  // namespace

QByteArray BuildWav(int milliseconds, const QByteArray& marker) {
  const int rate = 8000;
  // Whole samples only: 250 ms gives 2000. The product is an int and overflows above 268435 ms.
  const int samples = rate * milliseconds / 1000;
  QByteArray format;
  Put16(format, 1);         // PCM
  Put16(format, 1);         // mono
  Put32(format, rate);      // samples a second
  Put32(format, rate * 2);  // bytes a second
  Put16(format, 2);         // block
  Put16(format, 16);        // bits
  QByteArray data;
  // A 440 Hz sine, about 18 samples to a period, peaking at 8000 of the possible 32767.
  for (int sample = 0; sample < samples; ++sample)
    Put16(data, static_cast<quint16>(static_cast<qint16>(8000 * std::sin(sample * 2 * M_PI * 440 / rate))));
  QByteArray body = "WAVE" + Chunk("fmt ", format) + Chunk("data", data);
  if (!marker.isEmpty()) body += Chunk("note", marker);
  return Chunk("RIFF", body);
}

QByteArray BuildAvi(int width, int height, int frames, int framesPerSecond, const QByteArray& marker) {
  // Rows are padded to a multiple of four bytes: 10 pixels need 30 bytes and take 32.
  const int rowBytes = (width * 3 + 3) & ~3;
  const int frameBytes = rowBytes * height;

  QByteArray avih;
  // Microseconds per frame, rounded down: 25 frames a second give 40000. The frame rate must not
  // be zero.
  Put32(avih, 1000000 / framesPerSecond);
  Put32(avih, frameBytes * framesPerSecond);
  Put32(avih, 0);
  Put32(avih, 0x10);  // has an index
  Put32(avih, frames);
  Put32(avih, 0);
  Put32(avih, 1);  // streams
  Put32(avih, frameBytes);
  Put32(avih, width);
  Put32(avih, height);
  for (int reserved = 0; reserved < 4; ++reserved) Put32(avih, 0);

  QByteArray strh("vids", 4);
  strh += QByteArray("DIB ", 4);
  Put32(strh, 0);
  Put16(strh, 0);
  Put16(strh, 0);
  Put32(strh, 0);
  Put32(strh, 1);                // scale
  Put32(strh, framesPerSecond);  // rate
  Put32(strh, 0);
  Put32(strh, frames);
  Put32(strh, frameBytes);
  Put32(strh, 0xFFFFFFFF);
  Put32(strh, frameBytes);
  Put16(strh, 0);
  Put16(strh, 0);
  Put16(strh, width);
  Put16(strh, height);

  QByteArray strf;
  Put32(strf, 40);
  Put32(strf, width);
  Put32(strf, height);
  Put16(strf, 1);
  Put16(strf, 24);
  Put32(strf, 0);  // uncompressed
  Put32(strf, frameBytes);
  Put32(strf, 0);
  Put32(strf, 0);
  Put32(strf, 0);
  Put32(strf, 0);

  const QByteArray header = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

  QByteArray movi;
  QByteArray index;
  for (int frame = 0; frame < frames; ++frame) {
    QByteArray pixels(frameBytes, '\0');
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        char* pixel = pixels.data() + y * rowBytes + x * 3;
        // Blue follows the frame, green the column and red the row. Values wrap at 256, so frame
        // 13 gets blue 4.
        pixel[0] = static_cast<char>(frame * 20);
        pixel[1] = static_cast<char>(x * 4);
        pixel[2] = static_cast<char>(y * 4);
      }
    index += QByteArray("00db", 4);
    Put32(index, 0x10);
    // Taken before the frame is appended, so it points at the frame's own chunk header. With
    // 64-byte frames the offsets are 4, 76, 148.
    Put32(index, static_cast<quint32>(4 + movi.size()));  // from the "movi" type
    Put32(index, frameBytes);
    movi += Chunk("00db", pixels);
  }
  QByteArray body = "AVI " + header + List("movi", movi) + Chunk("idx1", index);
  if (!marker.isEmpty()) body += Chunk("JUNK", marker);
  return Chunk("RIFF", body);
}

}  // namespace ViewerTesting
