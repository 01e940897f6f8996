#pragma once
// Sizes and times as every list, dialog and wizard of the program shows them.
#include <QString>
#include <cstdint>

// "1023 B", "1.00 KB", "1024.00 KB", "1.00 MB", "1.00 GB": steps of 1024, two decimals from
// KB on, with the decimal separator of the user's locale and no grouping.
QString FormatSize(int64_t size);

// The date followed by the time in the user's locale; the translated "Invalid Time" for a time
// that cannot be shown.
QString FormatTime(int32_t time);
