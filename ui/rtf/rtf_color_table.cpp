/*
 * Collects colour components until an entry ends, then stores them; the position in the list is
 * the index At looks up.
 */
#include "ui/rtf/rtf_color_table.h"

#include <algorithm>

#include "ui/rtf/rtf_limits.h"

namespace Rtf {

void ColorTable::SetComponent(int& component, int value) {
  component = std::clamp(value, 0, 255);
  hasComponents_ = true;
}

void ColorTable::EndEntry() {
  if (entries_.size() < size_t(Limits::kMaxTableEntries)) {
    entries_.push_back(hasComponents_ ? std::optional<QColor>(QColor(red_, green_, blue_)) : std::nullopt);
  }
  // A component the next entry leaves out counts as 0: "\red255;" gives pure red.
  red_ = green_ = blue_ = 0;
  hasComponents_ = false;
}

std::optional<QColor> ColorTable::At(int index) const {
  if (index <= 0 || size_t(index) >= entries_.size()) return std::nullopt;
  return entries_[size_t(index)];
}

}  // namespace Rtf
