// Type texts and icons by extension from the MIME database and icon theme, and viewer kinds.
#include "fileman/icon_cache.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>

#include "fileman/secure_types.h"
#include "fileman/support/gui_application.h"
#include "fileman/support/qt_printers.h"

namespace {

// Asks an icon cache for type texts, icon indexes and viewer kinds by file extension, and checks
// how its two image lists grow. The cache fills on demand: the first question about an extension
// adds one small and one large icon, and later questions reuse that entry. One index serves both
// lists, so they have to grow together. Every test starts with an empty cache, which is why the
// exact list sizes and the indexes 0 and 1 can be expected.
class IconCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FileManTesting::EnsureGuiApplication(); }

  TIconCache cache;
};

TEST_F(IconCacheTest, ExtensionGetsTypeTextAndOneIconPerList) {
  const int32_t index = cache.GetIconIndex(QStringLiteral(".txt"));
  ASSERT_GE(index, 0);
  EXPECT_EQ(cache.GetTypeName(QStringLiteral(".txt")),
            QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment());
  // Two questions were asked about ".txt", one for the index and one for the type, yet only one
  // entry was added.
  ASSERT_EQ(cache.SmallImages().size(), 1);
  ASSERT_EQ(cache.LargeImages().size(), 1);
  EXPECT_EQ(cache.SmallImages()[index].size(), QSize(16, 16));
  EXPECT_EQ(cache.LargeImages()[index].size(), QSize(32, 32));
}

// An extension is kept under the spelling it was asked with, so ".TXT" is looked up once and then
// found again under ".TXT".
TEST_F(IconCacheTest, EachTextIsLoadedOnceAsAskedNoMatterHowOften) {
  const int32_t first = cache.GetIconIndex(QStringLiteral(".TXT"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cache.GetIconIndex(QStringLiteral(".TXT")), first);
    cache.GetTypeName(QStringLiteral(".TXT"));
  }
  EXPECT_EQ(cache.SmallImages().size(), 1);
  // The type comes from the lower-cased extension, under its own key.
  EXPECT_EQ(cache.GetTypeName(QStringLiteral(".TXT")), cache.GetTypeName(QStringLiteral(".txt")));
  // The line above asked for ".txt" for the first time. That is a second key, so both lists grow
  // from 1 to 2 although the two type texts are equal.
  EXPECT_EQ(cache.SmallImages().size(), 2);
  EXPECT_EQ(cache.LargeImages().size(), 2);
}

// An extension the MIME database does not know still gets an icon and a text, those of
// application/octet-stream; -1 is kept for keys without an icon.
TEST_F(IconCacheTest, UnregisteredExtensionGetsTheGenericTypeAndIcon) {
  EXPECT_GE(cache.GetIconIndex(QStringLiteral(".kelvaneunknown")), 0);
  EXPECT_EQ(cache.GetTypeName(QStringLiteral(".kelvaneunknown")),
            QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment());
}

TEST_F(IconCacheTest, EmptyOrBlankExtensionHasNothing) {
  EXPECT_EQ(cache.GetIconIndex(QString()), -1);
  EXPECT_EQ(cache.GetTypeName(QString()), QString());
  EXPECT_EQ(cache.GetIconIndex(QStringLiteral("  ")), -1);
  EXPECT_EQ(cache.GetTypeName(QStringLiteral("  ")), QString());
  // A blank question must not leave an entry behind either, or later indexes would shift.
  EXPECT_TRUE(cache.SmallImages().isEmpty());
}

TEST_F(IconCacheTest, FolderAndDefaultItemsOnlyOnceSet) {
  EXPECT_EQ(cache.GetDirectoryIconIndex(), -1);
  EXPECT_EQ(cache.GetDefaultIconIndex(), -1);
  // The order of these two calls decides the indexes: the folder icon goes into an empty list and
  // gets 0, the default icon follows and gets 1.
  cache.SetDirectoryIcon(QStringLiteral("File Folder"), TIconCache::FolderIcon(), TIconCache::FolderIcon());
  cache.SetDefaultIcon(QStringLiteral("Regular file"), TIconCache::DefaultFileIcon(), TIconCache::DefaultFileIcon());
  EXPECT_EQ(cache.GetDirectoryIconIndex(), 0);
  EXPECT_EQ(cache.GetDefaultIconIndex(), 1);
  // The fixed keys are not extensions.
  EXPECT_EQ(cache.GetTypeName(QStringLiteral("directory")), QStringLiteral("File Folder"));
}

// Text and icon are independent: with null icons the entry keeps its text, but its index is -1 and
// neither list grows, so no index points at an empty picture.
TEST_F(IconCacheTest, NullIconsAddNothingButKeepTheText) {
  cache.Add(QStringLiteral(".x"), QStringLiteral("X file"), QIcon(), QIcon());
  EXPECT_EQ(cache.GetIconIndex(QStringLiteral(".x")), -1);
  EXPECT_EQ(cache.GetTypeName(QStringLiteral(".x")), QStringLiteral("X file"));
  EXPECT_TRUE(cache.SmallImages().isEmpty());
  EXPECT_TRUE(cache.LargeImages().isEmpty());
}

TEST(SecureTypesTest, BuiltInViewersByLowerCaseExtension) {
  TIconCache cache;
  RegisterViewerKinds(cache);
  struct Case {
    const char* extension;
    TSecureTypes kind;
  };
  // The last row shows that the match is exact: ".OGG" fails on its case, "ogg" on its missing
  // dot, and ".doc" and the empty text have no viewer.
  const Case cases[] = {
      {".psd", stImage}, {".jpg", stImage}, {".bmp", stImage}, {".tiff", stImage}, {".avi", stMedia}, {".ogg", stMedia},
      {".ram", stMedia}, {".wav", stMedia}, {".dat", stMedia}, {".txt", stText},   {".rtf", stText},  {".pdf", stPDF},
      {".OGG", stNone},  {".doc", stNone},  {"", stNone},      {"ogg", stNone},
  };
  for (const Case& c : cases) EXPECT_EQ(cache.GetSecureType(QString::fromLatin1(c.extension)), c.kind) << c.extension;
}

}  // namespace
