#pragma once
// Rich text in RTF: the subset a rich-text editor uses, read into and written from a QTextDocument.
//
// Read: fonts, sizes, colours, bold, italic, underline, strike-out, super- and subscript, alignment,
// indents, spacing, line spacing, tab stops, bullets and numbering (\listtable and the older \pn form),
// \uN and code-page characters, PNG and JPEG pictures. Everything else is skipped; no input, however
// broken, makes the reader crash or run away with time or memory.
// Written: the same subset, as 7-bit ASCII that word processors read.
#include <QByteArray>

class QTextDocument;

namespace Rtf {

// Replaces the content of document with the RTF in rtf. Returns false, leaving the document empty,
// when rtf does not begin like an RTF document ("{\rtf"); a damaged document is read as far as it goes.
// Needs a QGuiApplication when the document holds pictures.
[[nodiscard]] bool ReadDocument(const QByteArray& rtf, QTextDocument& document);

// The whole document as RTF.
QByteArray WriteDocument(const QTextDocument& document);

}  // namespace Rtf
