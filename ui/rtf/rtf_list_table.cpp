/*
 * Collects list definitions and overrides while their tables are read, then finds the Qt list
 * format for a paragraph's override index and level. Begin calls open a scratch entry, setters
 * change it while it is open, and End calls store it within the limits and reset it. A lookup goes
 * from override index to list id to levels, and parses the level's text at that point. Legacy
 * lists bypass the tables but share the same format builder.
 */
#include "ui/rtf/rtf_list_table.h"

#include <algorithm>

#include "ui/rtf/rtf_limits.h"
#include "ui/rtf/rtf_list_styles.h"

namespace Rtf {

namespace {

bool IsPlaceholder(QChar c) { return c.unicode() <= kMaxLevelPlaceholder; }

struct LevelText {
  QString prefix;  // before the first number
  QString suffix;  // after the last number
  QChar bullet;    // the first character that is no number
};

// The first character is a length, the rest is split at its placeholders. Length 3 followed by
// "(", U+0000 and ")" gives prefix "(" and suffix ")"; text between two placeholders is dropped.
LevelText ParseLevelText(const QString& text) {
  if (text.isEmpty()) return {};
  const qsizetype length = std::min<qsizetype>(text[0].unicode(), text.size() - 1);
  QString content = text.mid(1, length);
  // A length beyond the available text also takes in the closing ';': length 3 before "*;" must
  // leave "*".
  if (length < text[0].unicode() && content.endsWith(u';')) content.chop(1);

  LevelText parsed;
  const auto first = std::find_if(content.cbegin(), content.cend(), IsPlaceholder);
  const auto last = std::find_if(content.crbegin(), content.crend(), IsPlaceholder);
  if (first == content.cend()) {
    parsed.prefix = content;
  } else {
    parsed.prefix = QString(content.cbegin(), first - content.cbegin());
    // The reverse iterator's base() already points one past the last placeholder.
    parsed.suffix = QString(last.base(), content.cend() - last.base());
  }
  const auto bullet = std::find_if_not(content.cbegin(), content.cend(), IsPlaceholder);
  if (bullet != content.cend()) parsed.bullet = *bullet;
  return parsed;
}

QTextListFormat MakeFormat(QTextListFormat::Style style, int indent, const QString& prefix, const QString& suffix) {
  QTextListFormat format;
  format.setStyle(style);
  format.setIndent(indent);
  // Text without placeholders lands wholly in the prefix, so for a bullet level the prefix holds
  // the bullet itself.
  if (!IsBulletStyle(style)) {
    format.setNumberPrefix(prefix);
    format.setNumberSuffix(suffix);
  }
  return format;
}

}  // namespace

void ListTable::BeginList() {
  inList_ = true;
  currentListId_.reset();
  currentLevels_.clear();
  currentLevel_.reset();
}

void ListTable::SetListId(int id) {
  // The same word names the list in both tables; an open override takes it first.
  if (currentOverride_) {
    currentOverride_->listId = id;
  } else if (inList_) {
    currentListId_ = id;
  }
}

void ListTable::BeginLevel() {
  if (inList_) currentLevel_ = Level{};
}

void ListTable::SetLevelNumberFormat(int numberFormat) {
  if (currentLevel_) currentLevel_->numberFormat = numberFormat;
}

void ListTable::AppendLevelText(const QString& text) {
  // The length byte bounds what a level text can use; the rest is noise.
  constexpr qsizetype kMaxLevelText = 256;
  // Checked before a capped append, so the text stays under 512 characters however many pieces
  // arrive.
  if (currentLevel_ && currentLevel_->text.size() < kMaxLevelText) currentLevel_->text += text.left(kMaxLevelText);
}

void ListTable::EndLevel() {
  // At size 8 the ninth level still fits; later ones are dropped.
  if (currentLevel_ && currentLevels_.size() <= size_t(Limits::kMaxListLevel)) currentLevels_.push_back(*currentLevel_);
  currentLevel_.reset();
}

void ListTable::EndList() {
  // A list without an id cannot be looked up and is dropped. While there is room, a repeated id
  // replaces the earlier list.
  if (inList_ && currentListId_ && lists_.size() < size_t(Limits::kMaxTableEntries)) {
    lists_[*currentListId_] = std::move(currentLevels_);
  }
  BeginList();
  inList_ = false;
}

void ListTable::BeginOverride() { currentOverride_ = Override{}; }

void ListTable::SetOverrideIndex(int index) {
  if (currentOverride_) currentOverride_->index = index;
}

void ListTable::SetOverrideListId(int id) {
  if (currentOverride_) currentOverride_->listId = id;
}

void ListTable::EndOverride() {
  if (currentOverride_ && overrides_.size() < size_t(Limits::kMaxTableEntries)) {
    overrides_[currentOverride_->index] = currentOverride_->listId;
  }
  currentOverride_.reset();
}

std::optional<QTextListFormat> ListTable::Format(int overrideIndex, int level) const {
  level = std::clamp(level, 0, Limits::kMaxListLevel);
  const auto override = overrides_.find(overrideIndex);
  const auto list = override == overrides_.end() ? lists_.end() : lists_.find(override->second);
  if (list == lists_.end() || list->second.empty()) {
    return MakeFormat(QTextListFormat::ListDisc, level + 1, {}, {});
  }
  const std::vector<Level>& levels = list->second;
  // A list with too few levels lends its last one: level 5 of a one-level list reads levels[0] but
  // keeps indent 6.
  const Level& definition = levels[std::min(size_t(level), levels.size() - 1)];
  const LevelText text = ParseLevelText(definition.text);
  const auto style = StyleOfNumberFormat(definition.numberFormat, text.bullet);
  if (!style) return std::nullopt;
  return MakeFormat(*style, level + 1, text.prefix, text.suffix);
}

QTextListFormat LegacyListFormat(const LegacyList& list) {
  QTextListFormat::Style style = list.style;
  // The bullet format yields a style for whatever character it gets, so the dereference holds.
  if (IsBulletStyle(style))
    style = *StyleOfNumberFormat(NumberFormat::kBullet, list.textBefore.isEmpty() ? QChar() : list.textBefore.front());
  return MakeFormat(style, list.level, list.textBefore, list.textAfter);
}

}  // namespace Rtf
