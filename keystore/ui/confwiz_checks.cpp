/*
 * Decides whether the wizard may leave a page. PagesChanging picks the checks by page; a failing
 * one shows its message through Refuse and returns false, which keeps the wizard where it is. A
 * passphrase page first has its own pair of edits checked, then is compared with the other three
 * levels. EmptyKeepsPassphrase relaxes both steps.
 */
#include <QLineEdit>

#include "keystore/ui/confwiz.h"
#include "keystore/ui/new_secret.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

// User names and passphrases are counted in UTF-16 units.
constexpr qsizetype kMaxCredentialLength = 256;

// Returns false so that a check can report and fail in one statement.
bool Refuse(const char* message) {
  WideMessageDlg(Translation::Translate(message), DialogType::Information, DialogButton::OK, 0);
  return false;
}

}  // namespace

bool TfmConfWiz::PagesChanging(QWidget* leaving) {
  if (leaving == Page2) {
    const QString username = edUsername->text();
    if (username.isEmpty()) {
      return Refuse(N_("The Username cannot be empty!"));
    }
    // 256 units pass and 257 are refused.
    if (username.size() > kMaxCredentialLength) {
      return Refuse(N_("The Username cannot contain more than 256 characters!"));
    }
    if (!IsStorableSecret(username)) {
      return Refuse(kUsernameNotStorable);
    }
    return true;
  }
  // The comparison runs only after the pair has passed, so a page shows one box at a time.
  if (leaving == Page3) {
    return CheckPassphrase(N_("The Administrator Passphrase cannot be empty!"), edAdmin, edConfirmAdmin) &&
           CheckDifferent(edAdmin, {edLevel1, edLevel2, edLevel3});
  }
  if (leaving == Page4) {
    return CheckPassphrase(N_("The Public Passphrase cannot be empty!"), edLevel1, edConfirm1) &&
           CheckDifferent(edLevel1, {edAdmin, edLevel2, edLevel3});
  }
  if (leaving == Page5) {
    return CheckPassphrase(N_("The Private Passphrase cannot be empty!"), edLevel2, edConfirm2) &&
           CheckDifferent(edLevel2, {edAdmin, edLevel1, edLevel3});
  }
  if (leaving == Page6) {
    return CheckPassphrase(N_("The Shred Passphrase cannot be empty!"), edLevel3, edConfirm3) &&
           CheckDifferent(edLevel3, {edAdmin, edLevel1, edLevel2});
  }
  // The licence page is guarded by acNext being disabled instead.
  return true;
}

bool TfmConfWiz::CheckPassphrase(const char* emptyMessage, const QLineEdit* passphrase, const QLineEdit* confirmation) {
  const QString text = passphrase->text();
  // Both edits must be empty: a confirmation typed alone falls through to the refusal below.
  if (EmptyKeepsPassphrase && text.isEmpty() && confirmation->text().isEmpty()) {
    return true;
  }
  if (text.isEmpty()) {
    return Refuse(emptyMessage);
  }
  if (text.size() > kMaxCredentialLength) {
    return Refuse(N_("The Passphrase cannot contain more than 256 characters!"));
  }
  if (confirmation->text() != text) {
    return Refuse(N_("The Passphrase confirmation has failed!"));
  }
  if (!IsStorableSecret(text)) {
    return Refuse(kPassphraseNotStorable);
  }
  return true;
}

// The other edits are taken as they stand, empty ones included.
bool TfmConfWiz::CheckDifferent(const QLineEdit* passphrase, std::initializer_list<const QLineEdit*> others) {
  // An empty edit stands for a kept passphrase whose text is not known here, so there is nothing
  // to compare.
  if (EmptyKeepsPassphrase && passphrase->text().isEmpty()) {
    return true;
  }
  // Later levels are compared too, for a user who has gone back: with "b" already typed as Public,
  // changing Admin to "b" is refused. Levels not yet filled cannot match, since the passphrase is
  // not empty here.
  for (const QLineEdit* other : others) {
    if (EmptyKeepsPassphrase && other->text().isEmpty()) {
      continue;
    }
    if (other->text() == passphrase->text()) {
      return Refuse(N_("The Passphrases must be different!"));
    }
  }
  return true;
}
