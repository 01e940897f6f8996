// Which viewer a row gets and what its openers accept.
#include <gtest/gtest.h>

#include "fileman/icon_cache.h"
#include "fileman/viewer_kind.h"

namespace {

// Fills in only the name, the extension taken from it and the attributes. The other fields keep
// their defaults, so tests using this row cannot depend on size or times.
TFileManRecord Row(const char* name, uint16_t attributes = EFS::eaFile) {
  TFileManRecord row;
  row.Name = QString::fromLatin1(name);
  row.Extension = FileExtension(row.Name);
  row.Attributes = attributes;
  return row;
}

// Upper case extensions count like lower case ones, and an unknown or absent extension gives
// stNone. The folder attribute wins over the name: "folder.txt" gets no viewer.
TEST(ViewerKindTest, RowsGetTheViewerOfTheirExtension) {
  TIconCache cache;
  RegisterViewerKinds(cache);
  struct Case {
    const char* name;
    uint16_t attributes;
    TSecureTypes kind;
  };
  const Case cases[] = {
      {"letter.rtf", EFS::eaFile, stText},   {"NOTES.TXT", EFS::eaFile, stText},
      {"photo.JPG", EFS::eaFile, stImage},   {"song.ogg", EFS::eaFile, stMedia},
      {"paper.pdf", EFS::eaFile, stPDF},     {"archive.zip", EFS::eaFile, stNone},
      {"no extension", EFS::eaFile, stNone}, {"folder.txt", EFS::eaDirectory, stNone},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(ViewerKindOf(cache, Row(entry.name, entry.attributes)), entry.kind);
  }
}

// The image opener takes any extension, unlike the text and media openers, which check theirs
// without regard to case. Kind stNone accepts nothing, not even ".txt".
TEST(ViewerKindTest, OpenersTakeOnlyTheirOwnExtensions) {
  EXPECT_TRUE(OpenerAcceptsExtension(stText, QStringLiteral(".TXT")));
  EXPECT_FALSE(OpenerAcceptsExtension(stText, QStringLiteral(".doc")));
  EXPECT_TRUE(OpenerAcceptsExtension(stMedia, QStringLiteral(".ram")));
  EXPECT_FALSE(OpenerAcceptsExtension(stMedia, QStringLiteral(".pdf")));
  EXPECT_TRUE(OpenerAcceptsExtension(stImage, QStringLiteral(".anything")));
  EXPECT_FALSE(OpenerAcceptsExtension(stNone, QStringLiteral(".txt")));
  EXPECT_TRUE(IsPlainTextExtension(QStringLiteral(".Txt")));
  EXPECT_FALSE(IsPlainTextExtension(QStringLiteral(".rtf")));
}

// MayPrintOrCopy takes the secured flag itself, so true means refusal.
TEST(ViewerKindTest, SecuredFilesStayInsideTheSafe) {
  EXPECT_FALSE(MayOpenOutside(Row("secret.txt", EFS::eaFile | EFS::eaSecured)));
  EXPECT_TRUE(MayOpenOutside(Row("open.txt")));
  EXPECT_FALSE(MayPrintOrCopy(true));
  EXPECT_TRUE(MayPrintOrCopy(false));
}

}  // namespace
