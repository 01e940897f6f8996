/*
 * Sorts the rows of a listing by one of eight comparators, chosen from a table by the sort mode.
 * Each comparator first asks Split whether the rows are a folder and a file; if so the group
 * decides, otherwise the key does. One TRecordComparators, with its collator, serves the whole
 * sort.
 */
#include "fileman/record_sort.h"

#include <QCollator>
#include <algorithm>

namespace {

// The comparators of the eight orders. When exactly one of two rows is a folder the group
// decides: folders lead in the even orders and trail in the odd ones.
class TRecordComparators {
 public:
  TRecordComparators() { collator_.setCaseSensitivity(Qt::CaseInsensitive); }

  // The comparisons of keys are strict, so equal rows give false both ways, as std::sort requires;
  // a "<=" here would break it.
  bool CompareNameAsc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? a.IsFolder() : Names(a, b) < 0;
  }
  // For a folder a and a file b this gives b.IsFolder(), false, and with the rows swapped true, so
  // the file comes first.
  bool CompareNameDesc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? b.IsFolder() : Names(a, b) > 0;
  }
  bool CompareSizeDesc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? a.IsFolder() : Size(a) > Size(b);
  }
  bool CompareSizeAsc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? b.IsFolder() : Size(a) < Size(b);
  }
  bool CompareTypeAsc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? a.IsFolder() : Types(a, b) < 0;
  }
  bool CompareTypeDesc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? b.IsFolder() : Types(a, b) > 0;
  }
  bool CompareModifiedDesc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? a.IsFolder() : a.ModificationTime > b.ModificationTime;
  }
  bool CompareModifiedAsc(const TFileManRecord& a, const TFileManRecord& b) const {
    return Split(a, b) ? b.IsFolder() : a.ModificationTime < b.ModificationTime;
  }

 private:
  // True only for a mixed pair, which is why looking at one row's IsFolder() is then enough to
  // order both.
  static bool Split(const TFileManRecord& a, const TFileManRecord& b) { return a.IsFolder() != b.IsFolder(); }
  // Sizes compare as signed numbers.
  static int64_t Size(const TFileManRecord& record) { return static_cast<int64_t>(record.Size); }
  int Names(const TFileManRecord& a, const TFileManRecord& b) const { return collator_.compare(a.Name, b.Name); }
  int Types(const TFileManRecord& a, const TFileManRecord& b) const {
    return collator_.compare(a.TypeName, b.TypeName);
  }

  QCollator collator_;
};

using TComparator = bool (TRecordComparators::*)(const TFileManRecord&, const TFileManRecord&) const;

// By sort mode.
constexpr TComparator kComparators[] = {
    &TRecordComparators::CompareNameAsc,      &TRecordComparators::CompareNameDesc,
    &TRecordComparators::CompareSizeDesc,     &TRecordComparators::CompareSizeAsc,
    &TRecordComparators::CompareTypeAsc,      &TRecordComparators::CompareTypeDesc,
    &TRecordComparators::CompareModifiedDesc, &TRecordComparators::CompareModifiedAsc,
};

}  // namespace

void SortRecords(std::vector<TFileManRecord>& records, uint8_t mode) {
  // The mode is used directly as an index, so the table must keep the order of TSortMode. With
  // eight entries, mode 7 is the last that sorts.
  if (mode >= std::size(kComparators)) return;
  const TRecordComparators comparators;
  // A pointer to a member function, so the lambda has to call it on the comparators object.
  const TComparator compare = kComparators[mode];
  std::sort(records.begin(), records.end(),
            [&](const TFileManRecord& a, const TFileManRecord& b) { return (comparators.*compare)(a, b); });
}
