#pragma once
// The formatting state the reader keeps per group, in RTF's own terms.
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTextOption>

namespace Rtf {

struct CharacterState {
  int font = -1;  // font table number; -1: the document's default font (\deff)
  int halfPoints = 24;
  int foreground = 0;  // colour table index; 0: automatic
  int background = 0;
  bool bold = false;
  bool italic = false;
  bool strike = false;
  QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;

  bool operator==(const CharacterState&) const = default;
};

struct TabStop {
  int twips = 0;
  QTextOption::TabType type = QTextOption::LeftTab;
};

// A list paragraph of the older form, {\*\pn ...}.
struct LegacyList {
  bool present = false;
  QTextListFormat::Style style = QTextListFormat::ListDisc;
  int level = 1;
  QString textBefore;  // \pntxtb
  QString textAfter;   // \pntxta

  bool operator==(const LegacyList&) const = default;
};

struct ParagraphState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftTwips = 0;
  int rightTwips = 0;
  int firstLineTwips = 0;
  int spaceBeforeTwips = 0;
  int spaceAfterTwips = 0;
  int lineSpacingTwips = 0;  // \slN: 0 single; above 0 at least (or a multiple); below 0 exactly
  bool lineSpacingMultiple = false;
  QList<TabStop> tabs;
  QTextOption::TabType nextTabType = QTextOption::LeftTab;  // for the next \txN
  int listOverride = 0;                                     // \lsN; 0: not a list paragraph
  int listLevel = 0;                                        // \ilvlN
  LegacyList legacyList;
};

}  // namespace Rtf
