/*
 * Sets up the edits of the account dialogs, limiting them to ANSI text or masking what is typed.
 */
#include "keystore/ui/credential_edits.h"

#include <QLineEdit>
#include <algorithm>

#include "platform/ansi_codepage.h"

QValidator::State TAnsiValidator::validate(QString& input, int& position) const {
  const std::u16string_view text(reinterpret_cast<const char16_t*>(input.utf16()), input.size());
  if (Platform::IsAnsiRepresentable(text)) {
    return Acceptable;
  }
  // Input is corrected, never rejected. If the conversion fails altogether the edit becomes empty,
  // and the cursor is pulled back inside the shorter text.
  const auto bytes = Platform::ToAnsiString(text, Platform::Unrepresentable::Replace);
  input = QString::fromStdU16String(Platform::FromAnsi(bytes.value_or(std::string())));
  position = std::min<int>(position, input.size());
  return Acceptable;
}

void MakeAnsiEdit(QLineEdit* edit) { edit->setValidator(new TAnsiValidator(edit)); }

void ShowAsAsterisks(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
}
