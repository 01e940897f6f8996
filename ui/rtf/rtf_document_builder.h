#pragma once
// Puts what the reader found into a QTextDocument: runs of text in their character format,
// paragraphs in their block format and lists, and pictures.
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextList>
#include <map>
#include <utility>

#include "ui/rtf/rtf_color_table.h"
#include "ui/rtf/rtf_font_table.h"
#include "ui/rtf/rtf_limits.h"
#include "ui/rtf/rtf_list_table.h"
#include "ui/rtf/rtf_picture.h"
#include "ui/rtf/rtf_state.h"

class QTextDocument;

namespace Rtf {

class DocumentBuilder {
 public:
  DocumentBuilder(QTextDocument& document, const FontTable& fonts, const ColorTable& colors, const ListTable& lists);
  ~DocumentBuilder();
  DocumentBuilder(const DocumentBuilder&) = delete;
  DocumentBuilder& operator=(const DocumentBuilder&) = delete;

  void AppendText(const QString& text, const CharacterState& character);
  void AppendPicture(const DecodedPicture& picture, const CharacterState& character);
  // \par: the paragraph takes its formatting; the next one begins when something follows.
  void EndParagraph(const ParagraphState& paragraph, const CharacterState& character);
  // The end of the document: a last paragraph without \par takes its formatting too.
  void Finish(const ParagraphState& paragraph, const CharacterState& character);

 private:
  void BeginPendingParagraph();
  void FlushText();
  void FormatParagraph(const ParagraphState& paragraph, const CharacterState& character);
  QTextCharFormat CharFormat(const CharacterState& character) const;
  QTextBlockFormat BlockFormat(const ParagraphState& paragraph, const QTextListFormat* list) const;
  std::optional<QTextListFormat> ListFormat(const ParagraphState& paragraph) const;
  void JoinList(const ParagraphState& paragraph, const QTextListFormat& format);

  QTextDocument& document_;
  QTextCursor cursor_;
  const FontTable& fonts_;
  const ColorTable& colors_;
  const ListTable& lists_;

  QString pendingText_;
  CharacterState pendingCharacter_;
  bool paragraphPending_ = false;
  int paragraphs_ = 1;
  int pictures_ = 0;

  // Guarded: the document may drop a list whose last item left it.
  std::map<std::pair<int, int>, QPointer<QTextList>> tableLists_;  // by \ls and \ilvl
  QPointer<QTextList> legacyList_;                                 // the \pn list of the paragraph before
  LegacyList legacyListState_;
  bool previousWasLegacyList_ = false;
};

}  // namespace Rtf
