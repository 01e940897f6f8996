/*
 * Folds RTF control words into the reader's formatting state, one word per call, so later words
 * override earlier ones. Each function switches on the word and changes just the fields that word
 * governs. The character and paragraph functions pass over a foreign word in silence, while the
 * legacy list function reports it with false. Twips, sizes and list levels are clamped before they
 * are stored; font and colour numbers are kept as read and may lie outside their tables.
 */
#include "ui/rtf/rtf_state_words.h"

#include <algorithm>

#include "ui/rtf/rtf_limits.h"

namespace Rtf {

namespace {

// A toggle without a number means on: \b and \b1 switch bold on, \b0 switches it off.
bool IsToggleOn(const Token& token) { return !token.hasParameter || token.parameter != 0; }

int ClampTwips(int twips) { return std::clamp(twips, -Limits::kMaxTwips, Limits::kMaxTwips); }
// For measures that cannot be negative: -120 becomes 0 here, while ClampTwips would keep it.
int ClampSpacing(int twips) { return std::clamp(twips, 0, Limits::kMaxTwips); }

}  // namespace

void ApplyCharacterWord(CharacterState& character, Word word, const Token& token) {
  const bool on = IsToggleOn(token);
  const auto underline = [&](QTextCharFormat::UnderlineStyle style) {
    character.underline = on ? style : QTextCharFormat::NoUnderline;
  };
  switch (word) {
    case Word::Plain:
      character = CharacterState{};
      break;
    case Word::Font:
      // Without this check a bare \f would select font 0, because the parameter is 0 when no
      // number was read.
      if (token.hasParameter) character.font = token.parameter;
      break;
    case Word::FontSize:
      // A bare \fs goes back to the default of 24 half-points, taken from a fresh state so that
      // the default is written down once.
      character.halfPoints = token.hasParameter
                                 ? std::clamp(token.parameter, Limits::kMinFontHalfPoints, Limits::kMaxFontHalfPoints)
                                 : CharacterState{}.halfPoints;
      break;
    case Word::Foreground:
      // A bare colour word carries parameter 0 and so selects the automatic colour.
      character.foreground = token.parameter;
      break;
    case Word::Background:
      character.background = token.parameter;
      break;
    case Word::Bold:
      character.bold = on;
      break;
    case Word::Italic:
      character.italic = on;
      break;
    case Word::Strike:
      character.strike = on;
      break;
    case Word::Underline:
      underline(QTextCharFormat::SingleUnderline);
      break;
    case Word::UnderlineNone:
      character.underline = QTextCharFormat::NoUnderline;
      break;
    case Word::UnderlineDotted:
      underline(QTextCharFormat::DotLine);
      break;
    case Word::UnderlineDash:
      underline(QTextCharFormat::DashUnderline);
      break;
    case Word::UnderlineDashDot:
      underline(QTextCharFormat::DashDotLine);
      break;
    case Word::UnderlineDashDotDot:
      underline(QTextCharFormat::DashDotDotLine);
      break;
    case Word::UnderlineWave:
      underline(QTextCharFormat::WaveUnderline);
      break;
    case Word::Superscript:
      character.vertical = QTextCharFormat::AlignSuperScript;
      break;
    case Word::Subscript:
      character.vertical = QTextCharFormat::AlignSubScript;
      break;
    case Word::NoSuperSub:
      character.vertical = QTextCharFormat::AlignNormal;
      break;
    default:
      break;
  }
}

void ApplyParagraphWord(ParagraphState& paragraph, Word word, const Token& token) {
  const int value = token.parameter;
  switch (word) {
    case Word::ParagraphDefault:
      // Clears more than alignment and indents: the tab stops, both kinds of list membership and a
      // pending tab type go too.
      paragraph = ParagraphState{};
      break;
    case Word::AlignLeft:
      paragraph.alignment = Qt::AlignLeft;
      break;
    case Word::AlignCenter:
      paragraph.alignment = Qt::AlignHCenter;
      break;
    case Word::AlignRight:
      paragraph.alignment = Qt::AlignRight;
      break;
    case Word::AlignJustify:
      paragraph.alignment = Qt::AlignJustify;
      break;
    case Word::LeftIndent:
      paragraph.leftTwips = ClampTwips(value);
      break;
    case Word::RightIndent:
      paragraph.rightTwips = ClampTwips(value);
      break;
    case Word::FirstLineIndent:
      paragraph.firstLineTwips = ClampTwips(value);
      break;
    case Word::SpaceBefore:
      paragraph.spaceBeforeTwips = ClampSpacing(value);
      break;
    case Word::SpaceAfter:
      paragraph.spaceAfterTwips = ClampSpacing(value);
      break;
    case Word::LineSpacing:
      // The sign must survive, since a negative value means an exact height; ClampSpacing would
      // turn -240 into 0.
      paragraph.lineSpacingTwips = ClampTwips(value);
      break;
    case Word::LineSpacingMultiple:
      paragraph.lineSpacingMultiple = IsToggleOn(token);
      break;
    case Word::TabRight:
      // Held until the next position: \tqr\tx1440\tx2880 gives a right tab at 1440 and a left tab
      // at 2880.
      paragraph.nextTabType = QTextOption::RightTab;
      break;
    case Word::TabCenter:
      paragraph.nextTabType = QTextOption::CenterTab;
      break;
    case Word::TabDecimal:
      paragraph.nextTabType = QTextOption::DelimiterTab;
      break;
    case Word::TabPosition:
      if (paragraph.tabs.size() < Limits::kMaxTabStops) {
        paragraph.tabs.append(TabStop{ClampSpacing(value), paragraph.nextTabType});
      }
      // Reset even when the stop was dropped at the limit, and only after the append above has
      // used the type.
      paragraph.nextTabType = QTextOption::LeftTab;
      break;
    case Word::ListOverrideIndex:
      // A negative number counts as no list.
      paragraph.listOverride = std::max(0, value);
      break;
    case Word::ListLevelIndex:
      paragraph.listLevel = std::clamp(value, 0, Limits::kMaxListLevel);
      break;
    default:
      break;
  }
}

// Changes only the style and the level; the presence flag and the texts around the number are left
// to the caller.
bool ApplyLegacyListWord(LegacyList& list, Word word, int value) {
  switch (word) {
    case Word::LegacyBullet:
      list.style = QTextListFormat::ListDisc;
      list.level = 1;
      return true;
    case Word::LegacyBody:
      // Decimal is a starting value that a later format word replaces. The level is reset as well,
      // so a level word takes effect only after this one.
      list.style = QTextListFormat::ListDecimal;
      list.level = 1;
      return true;
    case Word::LegacyLevel:
      // Levels count from 1 here but from 0 in ParagraphState::listLevel, hence the range shifted
      // by one.
      list.level = std::clamp(value, 1, Limits::kMaxListLevel + 1);
      return true;
    case Word::LegacyDecimal:
      list.style = QTextListFormat::ListDecimal;
      return true;
    case Word::LegacyUpperRoman:
      list.style = QTextListFormat::ListUpperRoman;
      return true;
    case Word::LegacyLowerRoman:
      list.style = QTextListFormat::ListLowerRoman;
      return true;
    case Word::LegacyUpperLetter:
      list.style = QTextListFormat::ListUpperAlpha;
      return true;
    case Word::LegacyLowerLetter:
      list.style = QTextListFormat::ListLowerAlpha;
      return true;
    default:
      return false;
  }
}

}  // namespace Rtf
