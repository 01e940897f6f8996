#pragma once
// The text fields of an audit record: paths shortened to fit, the address cut to its field.
#include <array>
#include <cstddef>
#include <string_view>

#include "fileman/audit_log_format.h"
#include "platform/wide_string.h"

// The path itself when it has at most maxUnits UTF-16 units. Otherwise "..." stands in for a
// middle part: the path's start, "...", and its last component with the separator before it;
// a last component too long for that keeps its start and ends in "...". A surrogate pair is
// never cut; the result then holds one unit less.
WideString CompactPathText(std::u16string_view path, size_t maxUnits);

// A path field of a record: zero-filled, the path (compacted to 259 units when longer) and
// a terminating zero.
void FillPathField(std::array<char16_t, AuditLogFormat::kPathUnits>& field, std::u16string_view path);

// The address field: zero-filled, then at most its 16 units of the text.
void FillAddressField(std::array<char16_t, AuditLogFormat::kAddressUnits>& field, std::u16string_view address);
