#pragma once
// How QTextList styles and indents meet RTF's list levels, for the reader and the writer alike.
#include <QChar>
#include <QTextListFormat>
#include <optional>

namespace Rtf {

// \levelnfcN number formats.
namespace NumberFormat {
inline constexpr int kDecimal = 0;
inline constexpr int kUpperRoman = 1;
inline constexpr int kLowerRoman = 2;
inline constexpr int kUpperLetter = 3;
inline constexpr int kLowerLetter = 4;
inline constexpr int kBullet = 23;
inline constexpr int kNone = 255;
}  // namespace NumberFormat

// Level text placeholders (\'00 to \'08) stand for the numbers of levels 0 to 8.
inline constexpr char16_t kMaxLevelPlaceholder = 8;

// The list style of a level; nothing for a level that shows no number ("none").
// Bullet levels take their shape from the bullet character.
std::optional<QTextListFormat::Style> StyleOfNumberFormat(int numberFormat, QChar bullet);
int NumberFormatOfStyle(QTextListFormat::Style style);
// The character that draws a bullet style; nothing for numbered styles.
std::optional<QChar> BulletOfStyle(QTextListFormat::Style style);
bool IsBulletStyle(QTextListFormat::Style style);

// A list paragraph carries its number in the hanging first line: RTF's left indent counts the
// list's own indent (levels times the document's indent width) and its first line hangs by this much
// more than in the QTextDocument, which draws the number in the margin itself.
inline constexpr int kListHangingTwips = 360;

}  // namespace Rtf
