/*
 * Joins, splits and normalizes paths purely as text, without consulting a file system. Normalizing
 * accepts both slashes and rebuilds the path with forward ones, and the name and directory
 * functions normalize first.
 */
#include "engine/path.h"

#include <vector>

namespace EFS {

namespace {
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The non-empty components of a path, in order.
std::vector<std::u16string_view> Components(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  // Runs one step past the last character so that the end closes a final component just as a
  // separator does.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}
}  // namespace

WideString JoinPath(const WideString& first, const WideString& second) {
  // Only forward slashes count here, and doubled ones stay: "a/" and "/b" give "a//b". An empty
  // first part still gets a slash, so "" and "b" give "/b".
  if ((!first.empty() && first.back() == u'/') || (!second.empty() && second.front() == u'/')) return first + second;
  return first + u"/" + second;
}

// Dots are kept as ordinary components: "a//./b/" becomes "a/./b".
WideString NormalizePath(const WideString& path) {
  if (path.empty()) return path;
  WideString result;
  for (const auto part : Components(path)) {
    result += u'/';
    result += part;
  }
  if (!IsSeparator(path.front())) {
    if (!result.empty()) result.erase(0, 1);
  } else if (result.empty()) {
    result = u"/";
  }
  return result;
}

WideString CanonicalPath(const WideString& path) {
  if (path.empty()) return path;
  const bool absolute = IsSeparator(path.front());
  const auto parts = Components(path);
  // Walk from the last component to the first, so each ".." cancels the name before it.
  std::vector<std::u16string_view> kept;
  // Counts the ".." components still waiting for a name to cancel. In "a/../../c", c is kept, two
  // ".." raise it to 2 and a lowers it to 1, giving "../c". An absolute path drops the remainder,
  // so "/../c" gives "/c".
  size_t skip = 0;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (*it == u".") continue;
    if (*it == u"..") {
      ++skip;
    } else if (skip > 0) {
      --skip;
    } else {
      kept.push_back(*it);
    }
  }
  WideString result;
  if (!absolute) {
    for (size_t i = 0; i < skip; ++i) result += u"/..";
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    result += u'/';
    result += *it;
  }
  if (absolute) return result.empty() ? WideString(u"/") : result;
  if (!result.empty()) result.erase(0, 1);
  return result;
}

WideString PathFileName(const WideString& path) {
  if (path.empty()) return path;
  const WideString normal = NormalizePath(path);
  const size_t slash = normal.rfind(u'/');
  return slash == WideString::npos ? normal : normal.substr(slash + 1);
}

WideString PathDirName(const WideString& path) {
  if (path.empty()) return path;
  const WideString normal = NormalizePath(path);
  const size_t slash = normal.rfind(u'/');
  if (slash == WideString::npos) return WideString();
  if (slash == 0) return u"/";
  return normal.substr(0, slash);
}

// Unsigned arithmetic wraps modulo 2^32, and order matters: "ab" gives 31 * 97 + 98 = 3105.
uint32_t WstringHash(std::u16string_view key) {
  uint32_t h = 0;
  for (const char16_t c : key) h = 31 * h + c;
  return h;
}

}  // namespace EFS
