/*
 * Decides from a row's extension and attribute word how it may be viewed or used. The icon cache
 * names the viewer kind, and the opener then checks the extension against its own list, so a kind
 * from the cache can still be turned down.
 */
#include "fileman/viewer_kind.h"

#include <algorithm>
#include <array>

#include "fileman/icon_cache.h"

namespace {

// Entries carry the dot and are lower-case, because Listed compares exactly: ".txt" matches, "txt"
// and ".TXT" do not.
constexpr std::array<const char16_t*, 2> kTextExtensions = {u".rtf", u".txt"};
constexpr std::array<const char16_t*, 1> kPdfExtensions = {u".pdf"};
constexpr std::array<const char16_t*, 20> kMediaExtensions = {
    u".avi", u".rm",  u".mpg", u".mpe", u".mp3", u".ogg", u".mpeg", u".ac3", u".mkv", u".mpa",
    u".mp2", u".m1a", u".m2a", u".dat", u".mp4", u".ogm", u".divx", u".wav", u".ra",  u".ram",
};

template <size_t N>
bool Listed(const std::array<const char16_t*, N>& list, const QString& extension) {
  return std::any_of(list.begin(), list.end(),
                     [&](const char16_t* entry) { return extension == QString::fromUtf16(entry); });
}

}  // namespace

TSecureTypes ViewerKindOf(const TIconCache& cache, const TFileManRecord& row) {
  // Tested first, so a folder named like a document, such as "a.pdf", gets no viewer.
  if (row.IsFolder()) return stNone;
  return cache.GetSecureType(row.Extension.toLower());
}

bool OpenerAcceptsExtension(TSecureTypes kind, const QString& extension) {
  const QString lower = extension.toLower();
  switch (kind) {
    case stImage:
      return true;
    case stText:
      return Listed(kTextExtensions, lower);
    case stPDF:
      return Listed(kPdfExtensions, lower);
    case stMedia:
      return Listed(kMediaExtensions, lower);
    // Leaves the switch for the shared refusal below, as does a value outside the enum.
    case stNone:
      break;
  }
  return false;
}

bool IsPlainTextExtension(const QString& extension) { return extension.toLower() == QStringLiteral(".txt"); }

// Tests the same bit that the properties dialog's cbSecured box sets.
bool IsSecured(const TFileManRecord& row) { return (row.Attributes & EFS::eaSecured) != 0; }

bool MayOpenOutside(const TFileManRecord& row) { return !IsSecured(row); }

bool MayPrintOrCopy(bool secured) { return !secured; }
