/*
 * Turns engine listing entries into rows and cuts extensions from names; type text, icon and
 * folder stay at their defaults for the caller to fill.
 */
#include "fileman/fileman_record.h"

TFileManRecord MakeRecord(const EFS::EFS_FIND_DATA& entry, TFileMan* owner) {
  TFileManRecord record;
  record.Attributes = entry.Attributes;
  record.CreationTime = entry.CreationTime;
  record.AccessTime = entry.AccessTime;
  record.ModificationTime = entry.ModificationTime;
  record.Size = entry.Size;
  record.Name = QString::fromStdU16String(entry.Name);
  record.Owner = owner;
  return record;
}

QString FileExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading dot counts: ".profile" is all extension, and "name." gives ".".
  if (dot < 0) return {};
  const QStringView extension = QStringView(name).mid(dot);
  if (extension.contains(u'\\') || extension.contains(u':')) return {};
  return extension.toString().toLower();
}
