#pragma once
// The header tables a written document needs: every font family and colour its text uses and
// every list its paragraphs belong to, numbered as the body refers to them.
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextList;

namespace Rtf {

class Output;

class WriterTables {
 public:
  explicit WriterTables(const QTextDocument& document);

  // The family a format shows in: its own, else the document's default font's (font 0).
  QString Family(const QTextCharFormat& format) const;
  int FontNumber(const QTextCharFormat& format) const;
  // 1-based: colour 0 is "automatic".
  int ColorNumber(const QColor& color) const;
  // The \lsN of a list; 0 for none.
  int ListNumber(const QTextList* list) const;

  void Write(Output& out) const;

 private:
  void Gather(const QTextCharFormat& format);
  void GatherBrush(const QTextCharFormat& format, int property);
  void WriteFonts(Output& out) const;
  void WriteColors(Output& out) const;
  void WriteLists(Output& out) const;

  const QTextDocument& document_;
  QString defaultFamily_;
  QStringList fonts_;
  QHash<QString, int> fontNumbers_;
  QList<QRgb> colors_;
  QHash<QRgb, int> colorNumbers_;
  QList<const QTextList*> lists_;
  QHash<const QTextList*, int> listNumbers_;
};

}  // namespace Rtf
