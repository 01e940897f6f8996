// Opening the document from its stream and saving it back into the safe.
#include <QMenu>
#include <QTextDocument>
#include <QToolBar>

#include "fileman/fileman.h"
#include "fileman/staged_safe_file.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/rtf/rtf.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

constexpr int32_t kReadChunk = 1 << 20;

// Reads until a read returns nothing. The buffer grows by one chunk of 1,048,576 bytes and is then
// cut to what arrived, so a short read is not taken as the end: 2,500,000 bytes could come as two
// full chunks, 402,848 bytes and a final 0.
QByteArray ReadRest(EFS::TEFStream& stream) {
  QByteArray bytes;
  for (;;) {
    const qsizetype at = bytes.size();
    bytes.resize(at + kReadChunk);
    const int32_t read = stream.Read(bytes.data() + at, kReadChunk);
    bytes.resize(at + read);
    if (read == 0) return bytes;
  }
}

void ShowNoSpace() {
  WideMessageDlg(Translation::Translate(N_("There's not enough space to save this File!")), DialogType::Information,
                 DialogButton::OK, kNoHelpContext);
}

}  // namespace

void TfmRichView::OpenDocument(std::unique_ptr<EFS::TEFStream> stream, const QString& path, bool secured,
                               bool plainText) {
  stream_ = std::move(stream);
  path_ = path;
  secured_ = secured;
  // LoadContent chooses the decoder by this flag, so it is set before the call below.
  plainText_ = plainText;
  RichEdit->setAcceptRichText(!plainText);
  FormatBar->setVisible(!plainText);
  mnFormat->menuAction()->setVisible(!plainText);
  mnInsert->menuAction()->setVisible(!plainText);
  acInsertObject->setEnabled(!plainText);
  LoadContent(ReadRest(*stream_));
}

void TfmRichView::LoadContent(const QByteArray& bytes) {
  QTextDocument* document = RichEdit->document();
  if (plainText_) {
    const TPlainText plain = DecodePlainText(bytes);
    lineEnding_ = plain.ending;
    RichEdit->setPlainText(plain.text);
  } else if (!Rtf::ReadDocument(bytes, *document)) {
    // A ".rtf" file that holds no rich text is shown as the text it is.
    const TPlainText plain = DecodePlainText(bytes);
    // plainText_ stays false here, so EncodeContent still writes such a file as rich text.
    lineEnding_ = plain.ending;
    RichEdit->setPlainText(plain.text);
  }
  // The loaded text is the starting point: Undo cannot go back past it, and Modified stays false
  // until the first edit.
  document->clearUndoRedoStacks();
  document->setModified(false);
  RichEditChange();
  RichEditSelectionChange();
}

bool TfmRichView::Modified() const { return RichEdit->document()->isModified(); }

QByteArray TfmRichView::EncodeContent() {
  const QTextDocument& document = *RichEdit->document();
  if (!plainText_) return Rtf::WriteDocument(document);
  // Raw text keeps non-breaking spaces; paragraphs end in U+2029 there.
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  text.replace(QChar::LineSeparator, QChar(u'\n'));
  return EncodePlainText(text, lineEnding_);
}

void TfmRichView::miSaveClick() {
  if (!Modified()) return;
  if (plainText_) {
    QString text = RichEdit->document()->toRawText();
    // Separators are taken out of this copy before the check: the code page has no place for them,
    // and EncodeContent turns them into line ends, not '?'.
    if (PlainTextLosesCharacters(text.remove(QChar::ParagraphSeparator).remove(QChar::LineSeparator)) &&
        WideMessageDlg(Translation::Translate(N_("Some characters of this text cannot be kept in a plain text file "
                                                 "and will be saved as '?'.\nDo you wish to save it anyway?")),
                       DialogType::Warning, DialogButton::Yes | DialogButton::No, kNoHelpContext,
                       DialogButton::No) != DialogButton::Yes) {
      return;
    }
  }
  const QByteArray content = EncodeContent();
  // The stream is missing when an earlier save threw and the reopening failed as well; the size
  // below needs it.
  if (!stream_) ReopenStream();
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  FileMan->Filesystem->GetSpace(freeBytes, totalBytes);
  // A quick check of the net growth: 1,200 bytes over an old 1,000 need 200 free. Shrinking
  // content skips it, as a negative value cast to unsigned would look huge. ReplaceFile then
  // checks the room for both versions.
  const int64_t growth = int64_t(content.size()) - stream_->Size();
  if (growth > 0 && uint64_t(growth) > freeBytes) {
    ShowNoSpace();
    return;
  }
  if (!ReplaceFile(content)) {
    ShowNoSpace();
    return;
  }
  RichEdit->document()->setModified(false);
}

bool TfmRichView::ReplaceFile(const QByteArray& content) {
  EFS::TEFilesystem& filesystem = *FileMan->Filesystem;
  const WideString target = path_.toStdU16String();
  // The old version stays whole until the new one is complete, so both must fit.
  if (RoomForNewVersion(filesystem, target, uint64_t(content.size())) != TNewVersionRoom::Beside) return false;
  const uint16_t attributes = filesystem.GetAttributes(target);
  // A file with an open handle cannot be replaced: the editor lets go of it for the moment.
  stream_.reset();
  try {
    // staged lives inside the try block, so it is gone before either ReopenStream call opens the
    // target again.
    TStagedSafeFile staged(filesystem, target, attributes);
    uint64_t done = 0;
    while (done < uint64_t(content.size())) {
      uint64_t written = 0;
      // Write may take less than asked, so done moves by what was written; zero counts as no
      // space, since the loop would never end otherwise.
      filesystem.Write(staged.Handle(), content.constData() + done, uint64_t(content.size()) - done, written);
      if (written == 0) throw EFS::TEFilesystem::NoSpaceErr();
      done += written;
    }
    staged.Commit();
  } catch (...) {
    // The exception goes on to the caller, so miSaveClick does not reach setModified(false) and
    // the changes still count as unsaved.
    ReopenStream();
    throw;
  }
  ReopenStream();
  return true;
}

void TfmRichView::ReopenStream() {
  stream_ = std::make_unique<EFS::TEFStream>(path_.toStdU16String(), EFS::TEFStream::fmOpenReadWrite,
                                             FileMan->Filesystem.get());
}
