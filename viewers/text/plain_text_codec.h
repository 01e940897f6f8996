#pragma once
// Plain text files in the ANSI code page (Windows-1252), one byte per character. The line
// ending the file used ("\r\n", "\n" or "\r") is found when it is read and written back, so a
// file read and saved unchanged keeps its bytes.
#include <QByteArray>
#include <QString>

enum class TLineEnding { CrLf, Lf, Cr };

struct TPlainText {
  // Lines separated by '\n'.
  QString text;
  TLineEnding ending = TLineEnding::CrLf;
};

TPlainText DecodePlainText(const QByteArray& bytes);

// The characters the code page cannot hold become '?'.
QByteArray EncodePlainText(const QString& text, TLineEnding ending);

// Whether EncodePlainText would have to put '?' for some character.
bool PlainTextLosesCharacters(const QString& text);
