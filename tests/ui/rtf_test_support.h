#pragma once
// Shared by the RTF tests: a QGuiApplication for documents with pictures, and a readable summary of
// everything the RTF subset carries, so that two documents compare by what they show.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <ostream>

class QTextDocument;

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& lines, std::ostream* out) {
  for (const QString& line : lines) *out << "\n    " << line.toStdString();
}

namespace RtfTest {

// One line per block: its format and list, then its runs of equal format (merged) and pictures.
// Font family and size count as shown, the document's default font filling in what a run lacks.
QStringList Summarize(const QTextDocument& document);

// The document's text with paragraphs ended by '\n', every other character as it is.
QString Text(const QTextDocument& document);

// The document read from rtf; fails the test when the reader refuses it.
void ReadOrFail(const QByteArray& rtf, QTextDocument& document);

QByteArray EncodePng(const QImage& image);
QByteArray EncodeJpeg(const QImage& image);
// A small picture with a gradient and transparent corner, so that lost pixels or alpha show.
QImage SamplePicture(int width, int height);

// "{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}} <body>}"
QByteArray WrapBody(const QByteArray& body);

}  // namespace RtfTest
