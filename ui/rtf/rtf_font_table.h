#pragma once
// The document's fonts, {\fonttbl{\f0\fcharset0 Arial;}...}, by their numbers.
#include <QString>
#include <map>
#include <optional>

namespace Rtf {

class FontTable {
 public:
  // \fN inside the table: the entries that follow describe font N.
  void BeginFont(int number);
  void SetCharset(int charset);
  // Name text of the current entry; a ';' ends the name.
  void AppendName(const QString& text);
  void SetDefaultFont(int number) { defaultFont_ = number; }

  // Font -1 is the default font. Empty for a font without entry or name.
  QString Family(int number) const;
  // The code page of the font's charset, when it has one of its own.
  std::optional<int> CodePage(int number) const;
  // The code page of the entry being read, for the bytes of its name.
  std::optional<int> CurrentEntryCodePage() const;

 private:
  struct Font {
    QString name;
    bool nameComplete = false;
    std::optional<int> codePage;
  };
  const Font* Find(int number) const;

  std::map<int, Font> fonts_;
  Font* current_ = nullptr;
  int defaultFont_ = 0;
};

}  // namespace Rtf
