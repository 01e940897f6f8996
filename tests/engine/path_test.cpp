/*
 * Checks the path helpers with tables of inputs and expected results, from plain joining through
 * cleaning up separators to resolving dots, and then the string hash. The edge cases are the empty
 * path, the root, trailing separators, backslashes, and parent steps that lead above the start.
 */
#include "engine/path.h"

#include <gtest/gtest.h>

using namespace EFS;

struct PathCase {
  const char16_t* input;
  const char16_t* expected;
};

TEST(PathHelpers, JoinPath) {
  const struct {
    const char16_t *first, *second, *expected;
  } cases[] = {
      {u"/", u"x", u"/x"},     {u"/a", u"x", u"/a/x"},
      {u"/a", u"/x", u"/a/x"}, {u"/a/", u"/b", u"/a//b"},  // no normalising
      {u"/a/", u"b", u"/a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.first, c.second), c.expected);
}

// Backslashes turn into slashes, runs shrink to one, and a trailing slash goes unless it is the
// whole path. Dots are left alone, as "/a/./b" shows.
TEST(PathHelpers, NormalizePath) {
  const PathCase cases[] = {
      {u"", u""},
      {u"\\a\\\\b\\", u"/a/b"},
      {u"a//b", u"a/b"},
      {u"a\\b\\", u"a/b"},
      {u"\\\\", u"/"},
      {u"///", u"/"},
      {u"/", u"/"},
      {u"a", u"a"},
      {u"/a/./b", u"/a/./b"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.input), c.expected);
}

// A parent step with nothing left to remove is dropped in an absolute path but kept in a relative
// one: "/a/../../b" gives "/b", "a/../../x" gives "../x".
TEST(PathHelpers, CanonicalPath) {
  const PathCase cases[] = {
      {u"", u""},
      {u"/a/b/../c/./d", u"/a/c/d"},
      {u"/../..", u"/"},
      {u"/..", u"/"},
      {u"/a/../../b", u"/b"},
      {u"a/../b", u"b"},
      {u"../a", u"../a"},
      {u"../x", u"../x"},
      {u"a/../../x", u"../x"},
      {u"a/./b/../c", u"a/c"},
      {u"a/..", u""},
      {u"\\a\\\\b\\..\\", u"/a"},
      {u"/", u"/"},
      {u".", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalPath(c.input), c.expected);
}

// A trailing slash does not count as an empty name: "/a/" has the file name "a" and the directory
// "/".
TEST(PathHelpers, PathFileNameAndDirName) {
  const struct {
    const char16_t *path, *fileName, *dirName;
  } cases[] = {
      {u"", u"", u""},      {u"/", u"", u"/"},      {u"/a", u"a", u"/"},
      {u"/a/", u"a", u"/"}, {u"/a/b", u"b", u"/a"}, {u"/a/b.txt", u"b.txt", u"/a"},
      {u"a", u"a", u""},    {u"a/b", u"b", u"a"},   {u"\\a\\b", u"b", u"/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathFileName(c.path), c.fileName);
    EXPECT_EQ(PathDirName(c.path), c.dirName);
  }
}

TEST(PathHelpers, WstringHash) {
  EXPECT_EQ(WstringHash(u""), 0u);
  // 31 * 97 + 98 = 3105, from the codes of 'a' and 'b'.
  EXPECT_EQ(WstringHash(u"ab"), 3105u);
  // Wraps in unsigned 32-bit arithmetic.
  EXPECT_EQ(WstringHash(u"\xffff\xffff\xffff\xffff\xffff\xffff\xffff"), [] {
    uint32_t h = 0;
    for (int i = 0; i < 7; ++i) h = 31 * h + 0xFFFF;
    return h;
  }());
}
