#pragma once
// One planned step of a bulk operation. Step lists are read in order: a folder's step always
// comes before the steps of its contents.
#include <cstdint>

#include "platform/wide_string.h"

struct TFileOperation {
  // An engine path, or a disk path for uploads.
  WideString Source;
  // Known when the list was built; 0 for items found on the PC's disks at the top level.
  uint64_t Size = 0;
  // The engine attribute word of the source when the list was built; 0 for disk items.
  uint16_t Attributes = 0;
  // Full path of the item to create: an engine path, or a disk path for extracts.
  WideString Destination;
};
