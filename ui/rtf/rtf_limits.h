#pragma once
// Bounds that keep any input, however broken or hostile, within fixed time and memory.
#include <QtGlobal>

namespace Rtf::Limits {

// Groups nested deeper are skipped whole.
inline constexpr int kMaxGroupDepth = 256;
// Longer control words are unknown words (the longest real one is far shorter).
inline constexpr int kMaxControlWordLetters = 32;
// \ucN: fallback characters skipped after each \uN.
inline constexpr int kMaxUnicodeSkip = 8;
// \fsN in half-points: 1 to 1638 points.
inline constexpr int kMinFontHalfPoints = 2;
inline constexpr int kMaxFontHalfPoints = 3276;
// Indents, spacing and tab stops in twips: 22 inches either way.
inline constexpr int kMaxTwips = 31680;
inline constexpr int kMaxTabStops = 64;
// \picwgoalN and \pichgoalN: 16384 pixels.
inline constexpr int kMaxPictureTwips = 16384 * 15;
// \picscalexN in percent.
inline constexpr int kMaxPictureScale = 1000;
// Entries of the font, colour and list tables.
inline constexpr int kMaxTableEntries = 32767;
// \ilvlN: nine levels, 0 to 8.
inline constexpr int kMaxListLevel = 8;
// Encoded bytes of one picture, and decoded pixels of one picture and of all of them.
inline constexpr qsizetype kMaxPictureBytes = qsizetype(64) << 20;
inline constexpr qint64 kMaxPicturePixels = qint64(64) << 20;
inline constexpr qint64 kMaxDocumentPicturePixels = qint64(256) << 20;
// Paragraphs beyond this become line breaks inside the last one.
inline constexpr int kMaxParagraphs = 1 << 18;

}  // namespace Rtf::Limits
