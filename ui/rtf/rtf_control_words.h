#pragma once
// The control words the reader acts on. Every other word is unknown and ignored.
#include <QByteArrayView>

namespace Rtf {

enum class Word {
  Unknown,
  // Document
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCodePage,
  DefaultFont,
  UnicodeSkip,
  Unicode,
  // Destinations
  FontTable,
  ColorTable,
  ListTable,
  List,
  ListLevel,
  LevelText,
  ListOverrideTable,
  ListOverride,
  LegacyList,
  LegacyTextAfter,
  LegacyTextBefore,
  Picture,
  KeptDestination,     // a group whose content is read as if it stood outside (\shppict after \*)
  SkippedDestination,  // a group whose content is never shown (style sheet, header, \fldinst, ...)
  // Character formatting
  Plain,
  Font,
  FontSize,
  Foreground,
  Background,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  UnderlineDotted,
  UnderlineDash,
  UnderlineDashDot,
  UnderlineDashDotDot,
  UnderlineWave,
  Strike,
  Superscript,
  Subscript,
  NoSuperSub,
  // Paragraph formatting
  ParagraphDefault,
  AlignLeft,
  AlignCenter,
  AlignRight,
  AlignJustify,
  LeftIndent,
  RightIndent,
  FirstLineIndent,
  SpaceBefore,
  SpaceAfter,
  LineSpacing,
  LineSpacingMultiple,
  TabPosition,
  TabRight,
  TabCenter,
  TabDecimal,
  ListOverrideIndex,
  ListLevelIndex,
  // Text
  Paragraph,
  Line,
  Tab,
  Character,
  // Tables of the header
  FontCharset,
  Red,
  Green,
  Blue,
  ListId,
  LevelNumberFormat,
  // The \pn form of lists
  LegacyBullet,
  LegacyBody,
  LegacyLevel,
  LegacyDecimal,
  LegacyUpperRoman,
  LegacyLowerRoman,
  LegacyUpperLetter,
  LegacyLowerLetter,
  // Pictures
  PictureUnsupported,
  PictureGoalWidth,
  PictureGoalHeight,
  PictureScaleX,
  PictureScaleY,
};

struct WordMeaning {
  Word word = Word::Unknown;
  char16_t character = 0;  // the character of a Word::Character
};

WordMeaning LookUpWord(QByteArrayView letters);

}  // namespace Rtf
