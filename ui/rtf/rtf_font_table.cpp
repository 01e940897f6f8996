/*
 * Fills one font at a time: BeginFont selects the entry that SetCharset and AppendName then
 * change, and lookups go by font number. A refused font leaves current_ null, which turns those
 * calls into no-ops.
 */
#include "ui/rtf/rtf_font_table.h"

#include "ui/rtf/rtf_codepage.h"
#include "ui/rtf/rtf_limits.h"

namespace Rtf {

void FontTable::BeginFont(int number) {
  current_ = nullptr;
  // A full table refuses new numbers, but a known number can still be defined again from scratch.
  if (!fonts_.contains(number) && fonts_.size() >= size_t(Limits::kMaxTableEntries)) return;
  current_ = &fonts_[number];
  *current_ = Font{};
}

void FontTable::SetCharset(int charset) {
  if (current_) current_->codePage = CodePageOfCharset(charset);
}

void FontTable::AppendName(const QString& text) {
  if (!current_ || current_->nameComplete) return;
  // A name may arrive in pieces: "Ari" and then "al;" give "Arial", and text after the semicolon
  // is ignored.
  const qsizetype end = text.indexOf(u';');
  current_->name += end < 0 ? text : text.left(end);
  if (end >= 0) {
    current_->name = current_->name.trimmed();
    current_->nameComplete = true;
  }
}

QString FontTable::Family(int number) const {
  const Font* font = Find(number);
  // Trimmed here as well, because a name that never got its semicolon is still stored untrimmed.
  return font ? font->name.trimmed() : QString();
}

std::optional<int> FontTable::CodePage(int number) const {
  const Font* font = Find(number);
  return font ? font->codePage : std::nullopt;
}

std::optional<int> FontTable::CurrentEntryCodePage() const { return current_ ? current_->codePage : std::nullopt; }

const FontTable::Font* FontTable::Find(int number) const {
  const auto found = fonts_.find(number < 0 ? defaultFont_ : number);
  return found == fonts_.end() ? nullptr : &found->second;
}

}  // namespace Rtf
