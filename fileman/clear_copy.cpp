#include "fileman/clear_copy.h"

#include <cerrno>

#include "fileman/fileman_errors.h"
#include "fileman/host_names.h"
#include "fileman/recent_documents.h"
#include "fileman/shredder.h"
#include "platform/clock.h"
#include "platform/file_holders.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

std::string HostName(const QString& path) { return HostPathBytes(path); }

int HostBytes(const QString& text) { return static_cast<int>(HostName(text).size()); }

// The longest beginning of the text that takes no more than maxBytes on the disk. A character
// is kept whole, a pair of surrogates too, so the cut never falls inside a UTF-8 sequence.
QString CutToHostBytes(const QString& text, int maxBytes) {
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    const qsizetype units =
        text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    const int size = HostBytes(text.mid(end, units));
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += units;
  }
  return text.left(end);
}

// The name, shortened where it does not fit; its extension stays, so the desktop still opens
// the copy with the program of its type.
QString FitToHostBytes(const QString& name, int maxBytes) {
  if (HostBytes(name) <= maxBytes) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  const int extensionBytes = HostBytes(extension);
  if (extension.isEmpty() || extensionBytes >= maxBytes) return CutToHostBytes(name, maxBytes);
  return CutToHostBytes(name.left(dot), maxBytes - extensionBytes) + extension;
}

[[noreturn]] void RaiseNameFailure(const QString& text) { throw FileManErrors::Err(text.toStdU16String()); }

}  // namespace

QString MakeClearCopyFolder(const QString& folder) {
  if (const int error = Platform::MakeFolders(HostName(folder))) {
    return QString::fromStdString(Platform::SystemErrorMessage(error));
  }
  return {};
}

QString NewClearCopyPath(const QString& folder, const QString& name) {
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  const uint32_t start = Platform::TickCount();
  for (uint32_t attempt = 0; attempt < kClearCopyNameAttempts; ++attempt) {
    const QString tick = QString::number(static_cast<int32_t>(start + attempt)) + u'_';
    const QString path = prefix + tick + FitToHostBytes(name, kHostNameMaxBytes - HostBytes(tick));
    Platform::TFileStatus status;
    const int error = Platform::PathStatus(HostName(path), Platform::TLinks::Refuse, status);
    if (error == ENOENT) return path;
    if (error != 0) RaiseNameFailure(QString::fromStdString(Platform::SystemErrorMessage(error)));
  }
  RaiseNameFailure(
      FillPlaceholders(Translation::Translate("No free name for a temporary copy was found in %s!"), {folder}));
}

bool ClearCopyIsInPlace(const QString& path) { return Platform::IsRegularFile(HostName(path)); }

bool ClearCopyIsHeld(const QString& path) { return Platform::CheckFileNotHeld(HostName(path)) != 0; }

TClearCopyCleanUp CleanUpClearCopy(const QString& path, TShredder& shredder) {
  TClearCopyCleanUp result;
  // A copy that is gone already (deleted by hand after a failed clean-up) leaves nothing to do.
  if (!Platform::PathTaken(HostName(path))) {
    result.Cleaned = true;
  } else {
    try {
      shredder.Shred(path);
      const int error = Platform::RemoveFile(HostName(path));
      result.Cleaned = error == 0 || error == ENOENT;
      if (!result.Cleaned) {
        result.Failure =
            FillPlaceholders(Translation::Translate("Could not Delete File %s\nPlease delete it manually"), {path});
      }
    } catch (const TShredder::Err& error) {
      result.Failure = FillPlaceholders(Translation::Translate("Error while shredding temporary clear File %s\n%s"),
                                        {path, QString::fromStdU16String(error.Message)});
    }
  }
  RemoveRecentShortcuts(path);
  return result;
}
