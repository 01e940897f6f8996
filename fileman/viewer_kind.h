#pragma once
// Which built-in viewer a row of a listing gets, and what a Secured file may not do. The
// windows ask here; none of them decides by itself.
//
// Secure View: a folder gets none; a file gets the viewer kind of its lower-cased extension
// from the icon cache. The text, PDF and media openers accept only their own extensions; the
// image viewer accepts every image row. Open: a Secured file never leaves the safe as a clear
// copy, and a Secured document is never printed, previewed or put on the clipboard.
#include <QString>

#include "fileman/fileman_record.h"
#include "fileman/secure_types.h"

class TIconCache;

// stNone for a folder or an extension without a viewer.
TSecureTypes ViewerKindOf(const TIconCache& cache, const TFileManRecord& row);

// Whether the opener of the kind takes a file with this extension (lower-cased here).
bool OpenerAcceptsExtension(TSecureTypes kind, const QString& extension);

// Text files with this extension are plain ANSI text; every other text kind is RTF.
bool IsPlainTextExtension(const QString& extension);

// The Secured rule, from the row's attribute word.
bool IsSecured(const TFileManRecord& row);
bool MayOpenOutside(const TFileManRecord& row);
bool MayPrintOrCopy(bool secured);
