#pragma once
// The eight orders of a listing, a pair per key. The even order of a pair puts folders before
// files, the odd order after them; inside each group the key decides. Names and type texts
// compare under the user's locale without regard to case. The sort is not stable: rows with
// equal keys come in no defined order.
#include <cstdint>
#include <vector>

#include "fileman/fileman_record.h"

enum TSortMode : uint8_t {
  smNameAsc = 0,
  smNameDesc = 1,
  smSizeDesc = 2,  // larger first
  smSizeAsc = 3,
  smTypeAsc = 4,
  smTypeDesc = 5,
  smModifiedDesc = 6,  // newer first
  smModifiedAsc = 7,
};

// Any mode beyond the eight leaves the rows as they are.
void SortRecords(std::vector<TFileManRecord>& records, uint8_t mode);
