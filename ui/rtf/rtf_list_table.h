#pragma once
// The lists a document defines ({\*\listtable} and {\*\listoverridetable}) and the list formats of
// its list paragraphs, in either of RTF's two forms.
#include <QString>
#include <QTextListFormat>
#include <map>
#include <optional>
#include <vector>

#include "ui/rtf/rtf_state.h"

namespace Rtf {

class ListTable {
 public:
  void BeginList();
  void SetListId(int id);
  void BeginLevel();
  void SetLevelNumberFormat(int numberFormat);
  // \leveltext: a length byte, then text in which \'00 to \'08 stand for level numbers.
  void AppendLevelText(const QString& text);
  void EndLevel();
  void EndList();

  void BeginOverride();
  void SetOverrideListId(int id);
  void SetOverrideIndex(int index);
  void EndOverride();

  // The list format of paragraphs marked \lsN\ilvlL; nothing when that level shows no number.
  // An override the table lacks still makes a (bulleted) list, so that no list item is lost.
  std::optional<QTextListFormat> Format(int overrideIndex, int level) const;

 private:
  struct Level {
    int numberFormat = 0;
    QString text;
  };
  struct Override {
    int index = 0;
    int listId = 0;
  };

  std::map<int, std::vector<Level>> lists_;  // levels by list id
  std::map<int, int> overrides_;             // list id by override index
  std::optional<int> currentListId_;
  std::vector<Level> currentLevels_;
  std::optional<Level> currentLevel_;
  std::optional<Override> currentOverride_;
  bool inList_ = false;
};

// The list format of a paragraph with {\*\pn ...}.
QTextListFormat LegacyListFormat(const LegacyList& list);

}  // namespace Rtf
