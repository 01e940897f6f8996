/*
 * Sets up and tears down the engine with its log, and decides which entry counts as the audit log.
 * That decision rests on a flag which SetRootDir clears and RecreateFilesystem or OpenLog sets
 * again. The log stream holds a raw pointer to the engine, so the destructor and
 * RecreateFilesystem both close the log first, then unmount, and only then let the engine go.
 */
#include "fileman/fileman.h"

#include "engine/path.h"
#include "keystore/translate.h"
#include "ui/core/translation.h"

namespace {

// The key store raises its messages through the program's catalogues, like every other text.
WideString TranslateForKeyStore(const char* msgid) { return Translation::Translate(msgid).toStdU16String(); }

}  // namespace

TFileMan::TFileMan()
    : Filesystem(std::make_unique<EFS::TEFilesystem>()),
      KeySafe(std::make_unique<TKeySafe>()),
      ACL(std::make_unique<TKeyACL>()) {
  SetKeyStoreTranslator(&TranslateForKeyStore);
  const QIcon folderIcon = TIconCache::FolderIcon();
  IconCache.SetDirectoryIcon(Translation::Translate("File Folder"), folderIcon, folderIcon);
  const QIcon fileIcon = TIconCache::DefaultFileIcon();
  IconCache.SetDefaultIcon(Translation::Translate("Regular file"), fileIcon, fileIcon);
}

TFileMan::~TFileMan() {
  // Two separate blocks, so a log that fails to close does not keep the engine from being
  // unmounted; an exception leaving a destructor would end the program.
  try {
    CloseLog();
  } catch (...) {
  }
  try {
    if (Filesystem->IsMounted()) Filesystem->Unmount();
  } catch (...) {
  }
}

void TFileMan::RecreateFilesystem() {
  CloseLog();
  if (Filesystem->IsMounted()) Filesystem->Unmount();
  Filesystem = std::make_unique<EFS::TEFilesystem>();
  nameSpaceIsRealRoot_ = true;
}

void TFileMan::SetRootDir(const QString& path) {
  const WideString root = path.toStdU16String();
  Filesystem->SetRootDir(root);
  // Rooting at "/" leaves the flag as it was and does not set it back to true.
  if (EFS::CanonicalPath(EFS::NormalizePath(root)) != u"/") nameSpaceIsRealRoot_ = false;
}

bool TFileMan::IsAuditLogEntry(const QString& folder, const QString& name) const {
  return IsAuditLogName(folder.toStdU16String(), name.toStdU16String());
}

// With the flag set, the log's name matches in "/" but not in "/Docs". After re-rooting at
// "/Public", "/" means that level folder, so nothing matches.
bool TFileMan::IsAuditLogName(const WideString& folder, const WideString& name) const {
  return name == AuditLogFormat::kFileName && nameSpaceIsRealRoot_ &&
         EFS::CanonicalPath(EFS::NormalizePath(folder)) == u"/";
}

TPromptButton TFileMan::ShowBox(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) {
  return Prompt ? Prompt->Ask(type, text, buttons, helpContext) : TPromptButton::Cancel;
}

void TFileMan::Notify(const TFileManNotifyEvent& event) {
  if (event) event(this);
}
