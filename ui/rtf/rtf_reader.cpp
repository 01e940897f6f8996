// The reader: walks the tokens, keeps RTF's per-group state, sends each destination's text where it
// belongs (document, font table, colour table, list table, picture) and hands the document builder
// what it shows.
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "ui/rtf/rtf.h"
#include "ui/rtf/rtf_codepage.h"
#include "ui/rtf/rtf_color_table.h"
#include "ui/rtf/rtf_control_words.h"
#include "ui/rtf/rtf_document_builder.h"
#include "ui/rtf/rtf_font_table.h"
#include "ui/rtf/rtf_limits.h"
#include "ui/rtf/rtf_list_table.h"
#include "ui/rtf/rtf_picture.h"
#include "ui/rtf/rtf_state.h"
#include "ui/rtf/rtf_state_words.h"
#include "ui/rtf/rtf_tokenizer.h"

namespace Rtf {

namespace {

// Decides where a group's content goes. ListTable and ListOverrideTable take no text of their own:
// they keep stray text of the tables out of the body until an inner group opens a list or an
// override.
enum class Destination {
  Body,
  Skip,
  FontTable,
  ColorTable,
  ListTable,
  List,
  ListLevel,
  LevelText,
  ListOverrideTable,
  ListOverride,
  LegacyList,
  LegacyTextBefore,
  LegacyTextAfter,
  Picture,
};

// A child group starts as a copy of its parent, and closing it discards the copy. Whatever a
// closing brace must restore therefore belongs here; what must outlast a group is a member of
// Reader.
struct Group {
  Destination destination = Destination::Body;
  bool beganDestination = false;  // this group, not an outer one, switched to its destination
  bool starred = false;           // after \*: an unknown destination word makes the group skipped
  int unicodeSkip = 1;            // \ucN
  CharacterState character;
  ParagraphState paragraph;
};

// Must name every word that HandleDestinationWord switches on. A word missing here is refused
// there, and after \* it would have its group skipped.
bool IsDestinationWord(Word word) {
  switch (word) {
    case Word::FontTable:
    case Word::ColorTable:
    case Word::ListTable:
    case Word::List:
    case Word::ListLevel:
    case Word::LevelText:
    case Word::ListOverrideTable:
    case Word::ListOverride:
    case Word::LegacyList:
    case Word::LegacyTextAfter:
    case Word::LegacyTextBefore:
    case Word::Picture:
    case Word::KeptDestination:
    case Word::SkippedDestination:
      return true;
    default:
      return false;
  }
}

// \uN: a signed 16-bit unit; anything outside that range is no character.
QChar UnicodeUnit(int value) {
  // -3 becomes 65533, which is U+FFFD. Units written unsigned, such as 40000, pass unchanged,
  // while 70000 gives the replacement character.
  if (value < 0) value += 0x10000;
  return value >= 0 && value <= 0xFFFF ? QChar(char16_t(value)) : QChar(QChar::ReplacementCharacter);
}

bool LooksLikeRtf(const QByteArray& bytes) {
  // Leading white space is tolerated here, and Handle ignores whatever comes before the first
  // group.
  qsizetype start = 0;
  while (start < bytes.size() && QChar::isSpace(static_cast<uchar>(bytes[start]))) ++start;
  return QByteArrayView(bytes).sliced(start).startsWith("{\\rtf");
}

class Reader {
 public:
  Reader(QTextDocument& document, QByteArrayView rtf) : tokenizer_(rtf), builder_(document, fonts_, colors_, lists_) {}

  void Read() {
    // Stops at the brace that closes the root group, so anything after it is not read.
    while (!rootClosed_) {
      const Token token = tokenizer_.Next();
      if (token.kind == Token::Kind::End) break;
      Handle(token);
    }
    // After a proper close nothing is pending. In a document cut short the last text still waits,
    // and has to reach the builder before Finish.
    FlushBytes();
    if (!rootClosed_) FinishUnclosedDocument();
  }

 private:
  void Handle(const Token& token) {
    // Past the depth limit only braces count. The brace that brings the count back to 0 belongs to
    // the first skipped group, so the groups on the stack stay untouched.
    if (skippedDepth_ > 0) {
      if (token.kind == Token::Kind::GroupStart) ++skippedDepth_;
      if (token.kind == Token::Kind::GroupEnd) --skippedDepth_;
      return;
    }
    if (token.kind == Token::Kind::GroupStart || token.kind == Token::Kind::GroupEnd) {
      // Pending text belongs to the group that is current now, so it must go out before the stack
      // changes.
      FlushBytes();
      fallbackToSkip_ = 0;  // fallback text never reaches past its group
      token.kind == Token::Kind::GroupStart ? OpenGroup() : CloseGroup();
      return;
    }
    if (groups_.empty() || groups_.back().destination == Destination::Skip) return;
    if (groups_.back().starred && token.kind != Token::Kind::ControlWord) {
      groups_.back().destination = Destination::Skip;  // \* must name a destination; this one names none
      return;
    }

    // Text takes its own path because one token may hold several fallback characters; HandleText
    // counts them singly.
    if (token.kind == Token::Kind::Text) {
      HandleText(token.bytes);
      return;
    }
    if (fallbackToSkip_ > 0) {  // after \uN every token counts as one fallback character
      --fallbackToSkip_;
      return;
    }
    switch (token.kind) {
      case Token::Kind::HexByte:
        // No flush here: escaped bytes join the run of text around them. In a Shift-JIS font
        // \'82\'a0 thus arrives as one character, not as two broken halves.
        if (groups_.back().destination != Destination::Picture) AppendBytes(QByteArrayView(&token.byte, 1));
        break;
      case Token::Kind::Binary:
        FlushBytes();
        if (groups_.back().destination == Destination::Picture) picture_.AppendBinary(token.bytes);
        break;
      case Token::Kind::ControlSymbol:
        FlushBytes();
        HandleSymbol(token.symbol);
        break;
      case Token::Kind::ControlWord:
        // Flushed first, so that earlier text is delivered with the formatting it had before this
        // word changes it.
        FlushBytes();
        HandleWord(token);
        break;
      default:
        break;
    }
  }

  void OpenGroup() {
    // With 256 groups open, the next one is counted and skipped rather than pushed.
    if (groups_.size() >= size_t(Limits::kMaxGroupDepth)) {
      ++skippedDepth_;
      return;
    }
    if (groups_.empty()) {
      groups_.emplace_back();
      return;
    }
    Group child = groups_.back();
    // The child inherits the destination but did not start it. Without this reset, a plain group
    // inside a list level would end that level at its own closing brace.
    child.beganDestination = false;
    child.starred = false;
    // A picture's own groups hold its properties, never its data.
    if (child.destination == Destination::Picture) child.destination = Destination::Skip;
    groups_.push_back(std::move(child));
  }

  void CloseGroup() {
    if (groups_.empty()) return;
    // Moved out before the pop, since its formatting and list data are still needed below.
    Group closing = std::move(groups_.back());
    groups_.pop_back();
    if (groups_.empty()) {
      // Finish gets the root's final formatting, for a last paragraph that no \par has ended.
      builder_.Finish(closing.paragraph, closing.character);
      rootClosed_ = true;
      return;
    }
    Group& parent = groups_.back();
    switch (closing.destination) {
      // The list data climbs one group per closing brace: from the text group to the \pn group,
      // and from there to the group of the paragraph.
      case Destination::LegacyList:
      case Destination::LegacyTextBefore:
      case Destination::LegacyTextAfter:
        // The {\*\pn ...} group describes the paragraph it stands in.
        parent.paragraph.legacyList = closing.paragraph.legacyList;
        break;
      case Destination::Picture:
        // A picture inside a table or other destination is collected but not decoded, so it takes
        // nothing from the pixel budget.
        if (closing.beganDestination && parent.destination == Destination::Body) InsertPicture(closing.character);
        break;
      case Destination::ListLevel:
        if (closing.beganDestination) lists_.EndLevel();
        break;
      case Destination::List:
        if (closing.beganDestination) lists_.EndList();
        break;
      case Destination::ListOverride:
        if (closing.beganDestination) lists_.EndOverride();
        break;
      default:
        break;
    }
  }

  // Uses the innermost group still in the body, since the input may end inside a table or picture
  // whose state says nothing about the paragraph. With no such group, default formatting serves. A
  // picture cut off by the end is dropped, because its closing brace is what inserts it.
  void FinishUnclosedDocument() {
    const auto body = std::find_if(groups_.rbegin(), groups_.rend(),
                                   [](const Group& group) { return group.destination == Destination::Body; });
    const Group& group = body != groups_.rend() ? *body : Group{};
    builder_.Finish(group.paragraph, group.character);
  }

  void HandleText(QByteArrayView bytes) {
    if (fallbackToSkip_ > 0) {
      // With one character to skip, "?abc" delivers "abc". If the text is shorter than the skip,
      // the rest carries over to the next token.
      const qsizetype skipped = std::min<qsizetype>(fallbackToSkip_, bytes.size());
      bytes = bytes.sliced(skipped);
      fallbackToSkip_ -= static_cast<int>(skipped);
    }
    // Picture digits go straight to the picture and bypass the code page decoding that text gets.
    if (groups_.back().destination == Destination::Picture) {
      picture_.AppendHex(bytes);
    } else {
      AppendBytes(bytes);
    }
  }

  void AppendBytes(QByteArrayView bytes) {
    const int codePage = CurrentCodePage();
    // A run is decoded with a single code page, so bytes under another one start a new run.
    if (!pendingBytes_.isEmpty() && codePage != pendingCodePage_) FlushBytes();
    pendingCodePage_ = codePage;
    pendingBytes_.append(bytes);
  }

  // Bytes wait until the text ends, so that the two bytes of a double-byte character meet.
  void FlushBytes() {
    if (pendingBytes_.isEmpty()) return;
    // Delivery uses the group and formatting current at this moment, so callers must flush before
    // they change either.
    DeliverText(decoder_.Decode(pendingBytes_, pendingCodePage_));
    pendingBytes_.clear();
  }

  int CurrentCodePage() const {
    const Group& group = groups_.back();
    // A font's name is read in the charset its own entry declares, other text in that of the
    // current font. Fonts without a code page fall back to the document's.
    const std::optional<int> own = group.destination == Destination::FontTable ? fonts_.CurrentEntryCodePage()
                                                                               : fonts_.CodePage(group.character.font);
    return own.value_or(documentCodePage_);
  }

  void DeliverText(const QString& text) {
    Group& group = groups_.back();
    switch (group.destination) {
      case Destination::Body:
        builder_.AppendText(text, group.character);
        break;
      case Destination::FontTable:
        fonts_.AppendName(text);
        break;
      case Destination::ColorTable:
        // Only the separators matter here; the components came as control words. In ";\red255;"
        // two entries end, the first without components.
        for (qsizetype i = text.count(u';'); i > 0; --i) colors_.EndEntry();
        break;
      case Destination::LevelText:
        lists_.AppendLevelText(text);
        break;
      case Destination::LegacyTextBefore:
        // Changes this group's copy; CloseGroup hands it to the parent.
        AppendLegacyText(group.paragraph.legacyList.textBefore, text);
        break;
      case Destination::LegacyTextAfter:
        AppendLegacyText(group.paragraph.legacyList.textAfter, text);
        break;
      default:
        break;
    }
  }

  static void AppendLegacyText(QString& to, const QString& text) {
    constexpr qsizetype kMaxLegacyText = 32;
    // The cap covers the joined text, so many small pieces cannot grow it further.
    to = (to + text).left(kMaxLegacyText);
  }

  void HandleSymbol(char symbol) {
    switch (symbol) {
      case '*':
        // Only marks the group: the next token decides whether it names a known destination or the
        // group is skipped.
        groups_.back().starred = true;
        break;
      case '~':
        DeliverText(QString(QChar(0x00A0)));
        break;
      case '-':
        DeliverText(QString(QChar(0x00AD)));
        break;
      case '_':
        DeliverText(QString(QChar(0x2011)));
        break;
      case '\\':
      case '{':
      case '}':
        DeliverText(QString(QChar::fromLatin1(symbol)));
        break;
      // A backslash before a line end means the same as \par.
      case '\n':
        EndParagraph();
        break;
      default:
        break;
    }
  }

  void HandleWord(const Token& token) {
    Group& group = groups_.back();
    const WordMeaning meaning = LookUpWord(token.bytes);
    if (group.starred) {
      // Cleared at once, so the first word after \* alone decides. A known destination then goes
      // on as it would without the \*.
      group.starred = false;
      if (!IsDestinationWord(meaning.word)) {
        group.destination = Destination::Skip;
        return;
      }
    }
    // Each handler reports whether it took the word, and their order puts the destination before
    // formatting. In the font table \f1 begins an entry and stops there, leaving the group's
    // current font alone.
    if (HandleDestinationWord(group, meaning.word)) return;
    if (HandleTableWord(group, meaning.word, token)) return;
    if (HandleTextWord(group, meaning, token)) return;
    ApplyCharacterWord(group.character, meaning.word, token);
    ApplyParagraphWord(group.paragraph, meaning.word, token);
  }

  bool HandleDestinationWord(Group& group, Word word) {
    if (!IsDestinationWord(word)) return false;
    switch (word) {
      case Word::FontTable:
        group.destination = Destination::FontTable;
        break;
      case Word::ColorTable:
        group.destination = Destination::ColorTable;
        break;
      case Word::ListTable:
        group.destination = Destination::ListTable;
        break;
      case Word::List:
        // Lists, levels and overrides are opened here and ended in CloseGroup, which relies on
        // beganDestination being set below.
        lists_.BeginList();
        group.destination = Destination::List;
        break;
      case Word::ListLevel:
        lists_.BeginLevel();
        group.destination = Destination::ListLevel;
        break;
      case Word::LevelText:
        group.destination = Destination::LevelText;
        break;
      case Word::ListOverrideTable:
        group.destination = Destination::ListOverrideTable;
        break;
      case Word::ListOverride:
        lists_.BeginOverride();
        group.destination = Destination::ListOverride;
        break;
      case Word::LegacyList:
        // The group's copy may hold a list inherited from its parent, which must not mix with the
        // new one.
        group.paragraph.legacyList = LegacyList{};
        group.paragraph.legacyList.present = true;
        group.destination = Destination::LegacyList;
        break;
      case Word::LegacyTextBefore:
        group.paragraph.legacyList.textBefore.clear();
        group.destination = Destination::LegacyTextBefore;
        break;
      case Word::LegacyTextAfter:
        group.paragraph.legacyList.textAfter.clear();
        group.destination = Destination::LegacyTextAfter;
        break;
      case Word::Picture:
        // A fresh reader keeps the last picture's data, goals and scales out of this one. A single
        // reader is enough, because groups inside a picture are skipped and cannot start another.
        picture_ = PictureReader{};
        group.destination = Destination::Picture;
        break;
      case Word::SkippedDestination:
        group.destination = Destination::Skip;
        break;
      default:
        // Returns before beganDestination is set, so closing this group ends nothing that an outer
        // group began.
        return true;  // a kept destination reads on as it was
    }
    group.beganDestination = true;
    return true;
  }

  // Words whose meaning depends on the table being read.
  bool HandleTableWord(Group& group, Word word, const Token& token) {
    const int value = token.parameter;
    switch (group.destination) {
      case Destination::FontTable:
        if (word == Word::Font) fonts_.BeginFont(value);
        if (word == Word::FontCharset) fonts_.SetCharset(value);
        // A word not taken here goes on to the text and formatting handlers.
        return word == Word::Font || word == Word::FontCharset;
      case Destination::ColorTable:
        if (word == Word::Red) colors_.SetRed(value);
        if (word == Word::Green) colors_.SetGreen(value);
        if (word == Word::Blue) colors_.SetBlue(value);
        return word == Word::Red || word == Word::Green || word == Word::Blue;
      case Destination::List:
      case Destination::ListOverride:
        // ListTable sends the id to the open override if there is one, otherwise to the list.
        if (word == Word::ListId) lists_.SetListId(value);
        if (word == Word::ListOverrideIndex) lists_.SetOverrideIndex(value);
        return word == Word::ListId || word == Word::ListOverrideIndex;
      case Destination::ListLevel:
        if (word == Word::LevelNumberFormat) lists_.SetLevelNumberFormat(value);
        return word == Word::LevelNumberFormat;
      case Destination::LegacyList:
        return ApplyLegacyListWord(group.paragraph.legacyList, word, value);
      case Destination::Picture:
        return ApplyPictureWord(word, value);
      default:
        return false;
    }
  }

  bool ApplyPictureWord(Word word, int value) {
    switch (word) {
      case Word::PictureUnsupported:
        picture_.SetUnsupported();
        return true;
      case Word::PictureGoalWidth:
        picture_.SetGoalWidth(value);
        return true;
      case Word::PictureGoalHeight:
        picture_.SetGoalHeight(value);
        return true;
      case Word::PictureScaleX:
        picture_.SetScaleX(value);
        return true;
      case Word::PictureScaleY:
        picture_.SetScaleY(value);
        return true;
      default:
        return false;
    }
  }

  // Document settings and the words that stand for text.
  bool HandleTextWord(Group& group, const WordMeaning& meaning, const Token& token) {
    const int value = token.parameter;
    switch (meaning.word) {
      case Word::Ansi:
        documentCodePage_ = kWindows1252;
        return true;
      case Word::Mac:
        documentCodePage_ = 10000;
        return true;
      case Word::Pc:
        documentCodePage_ = 437;
        return true;
      case Word::Pca:
        documentCodePage_ = 850;
        return true;
      case Word::AnsiCodePage:
        // Zero, negative or larger values leave the code page as it was.
        if (value > 0 && value <= 0xFFFF) documentCodePage_ = value;
        return true;
      case Word::DefaultFont:
        if (token.hasParameter) fonts_.SetDefaultFont(value);
        return true;
      case Word::UnicodeSkip:
        group.unicodeSkip = std::clamp(value, 0, Limits::kMaxUnicodeSkip);
        return true;
      case Word::Unicode:
        if (!token.hasParameter) return true;
        DeliverText(QString(UnicodeUnit(value)));
        fallbackToSkip_ = group.unicodeSkip;
        return true;
      case Word::Paragraph:
        EndParagraph();
        return true;
      case Word::Line:
        DeliverText(QString(QChar(QChar::LineSeparator)));
        return true;
      case Word::Tab:
        DeliverText(QStringLiteral("\t"));
        return true;
      case Word::Character:
        DeliverText(QString(QChar(meaning.character)));
        return true;
      default:
        return false;
    }
  }

  void EndParagraph() {
    const Group& group = groups_.back();
    // A \par inside a table or picture ends no paragraph of the document.
    if (group.destination == Destination::Body) builder_.EndParagraph(group.paragraph, group.character);
  }

  void InsertPicture(const CharacterState& character) {
    // Decode takes the pixels from the budget all pictures share. One that no longer fits is left
    // out while the text around it reads on.
    if (const auto picture = picture_.Decode(pictureBudget_)) builder_.AppendPicture(*picture, character);
  }

  Tokenizer tokenizer_;
  FontTable fonts_;
  ColorTable colors_;
  ListTable lists_;
  // Declared after the three tables its constructor receives, since members are built in the order
  // of declaration.
  DocumentBuilder builder_;
  PictureReader picture_;
  CodePageDecoder decoder_;
  std::vector<Group> groups_;
  int skippedDepth_ = 0;    // groups opened beyond the depth limit, skipped whole
  int fallbackToSkip_ = 0;  // characters of a \uN's fallback still to skip
  int documentCodePage_ = kWindows1252;
  qint64 pictureBudget_ = Limits::kMaxDocumentPicturePixels;
  QByteArray pendingBytes_;
  int pendingCodePage_ = kWindows1252;
  bool rootClosed_ = false;
};

}  // namespace

// The document is emptied even when the input is not RTF. True means that the input began as RTF,
// not that it was complete: a document cut short still loads what it held.
bool ReadDocument(const QByteArray& rtf, QTextDocument& document) {
  const bool undoRedo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);  // a load is no step to undo, and would double the memory
  document.clear();
  const bool isRtf = LooksLikeRtf(rtf);
  if (isRtf) Reader(document, rtf).Read();
  // Restores the caller's setting whether or not anything was read.
  document.setUndoRedoEnabled(undoRedo);
  return isRtf;
}

}  // namespace Rtf
