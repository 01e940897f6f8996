#pragma once
// What every list of the program shows of a listed row: its type text and icon, looked up in the
// file manager's icon cache the first time a row is shown and kept in the row, its size text
// (none for a folder) and its modification time. The file list and the search results share it.
#include <QIcon>
#include <QString>

#include "fileman/fileman_record.h"

class TFileMan;

// Fills the row's extension, type text and icon index once: while its icon index is -1.
TFileManRecord& Described(TFileMan* fileMan, TFileManRecord& record);

QString RecordSizeText(const TFileManRecord& record);
QString RecordModifiedText(const TFileManRecord& record);
// The row's icon from the cache's 16 pixel list, with its 32 pixel picture beside it; a null
// icon while the row has none.
QIcon RecordIcon(const TFileMan* fileMan, const TFileManRecord& record);
