/*
 * Derives the texts and icon that a list shows for a row. Described has to run before the type
 * text or RecordIcon is used, since RecordIcon does no lookup itself.
 */
#include "fileman/ui/record_columns.h"

#include "fileman/display_text.h"
#include "fileman/fileman.h"

TFileManRecord& Described(TFileMan* fileMan, TFileManRecord& record) {
  // Without a file manager the index stays -1, so a later call tries again.
  if (record.IconIndex == -1 && fileMan) fileMan->DescribeRecord(record);
  return record;
}

QString RecordSizeText(const TFileManRecord& record) {
  return record.IsFolder() ? QString() : FormatSize(static_cast<int64_t>(record.Size));
}

QString RecordModifiedText(const TFileManRecord& record) { return FormatTime(record.ModificationTime); }

QIcon RecordIcon(const TFileMan* fileMan, const TFileManRecord& record) {
  if (!fileMan || record.IconIndex < 0) return {};
  const QList<QPixmap>& small = fileMan->IconCache.SmallImages();
  const QList<QPixmap>& large = fileMan->IconCache.LargeImages();
  QIcon icon;
  // Each list is checked by itself; an index beyond both leaves the icon null.
  if (record.IconIndex < small.size()) icon.addPixmap(small[record.IconIndex]);
  if (record.IconIndex < large.size()) icon.addPixmap(large[record.IconIndex]);
  return icon;
}
