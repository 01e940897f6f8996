/*
 * Fits texts of any length into an audit record's fixed fields. FillPathField shortens through
 * CompactPathText, while FillAddressField merely cuts; both zero the whole field first, so nothing
 * of an earlier text remains behind a shorter one.
 */
#include "fileman/audit_text_fields.h"

#include <algorithm>

namespace {

constexpr std::u16string_view kEllipsis = u"...";

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The first count units of the text, one less when that would split a surrogate pair.
std::u16string_view Head(std::u16string_view text, size_t count) {
  if (count > 0 && count < text.size() && IsHighSurrogate(text[count - 1])) --count;
  return text.substr(0, count);
}

}  // namespace

WideString CompactPathText(std::u16string_view path, size_t maxUnits) {
  if (path.size() <= maxUnits) return WideString(path);
  // There is no space for "..." with text beside it, so the path is only cut; this also keeps the
  // subtraction below from wrapping.
  if (maxUnits <= kEllipsis.size()) return WideString(Head(path, maxUnits));
  const size_t room = maxUnits - kEllipsis.size();
  const size_t separator = path.find_last_of(u"/\\");
  WideString result;
  // With maxUnits 16, "/documents/report.txt" has room 13 for a last component of 11 and becomes
  // "/d.../report.txt"; with 12 the room is 9 and it becomes "/document...".
  if (separator != std::u16string_view::npos && separator > 0 && path.size() - separator <= room) {
    const std::u16string_view lastComponent = path.substr(separator);
    result = Head(path, room - lastComponent.size());
    result += kEllipsis;
    result += lastComponent;
  } else {
    result = Head(path, room);
    result += kEllipsis;
  }
  return result;
}

void FillPathField(std::array<char16_t, AuditLogFormat::kPathUnits>& field, std::u16string_view path) {
  field.fill(0);
  const WideString text = CompactPathText(path, field.size() - 1);
  std::copy(text.begin(), text.end(), field.begin());
}

void FillAddressField(std::array<char16_t, AuditLogFormat::kAddressUnits>& field, std::u16string_view address) {
  field.fill(0);
  // No unit is held back here: a text of 16 units or more leaves no terminating zero.
  const std::u16string_view kept = address.substr(0, std::min(address.size(), field.size()));
  std::copy(kept.begin(), kept.end(), field.begin());
}
