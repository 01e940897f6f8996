// The eight orders of a listing and the extension rule, on rows made in memory. The same
// orders over a real safe's listing are tested with the listing itself.
#include "fileman/record_sort.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "fileman/support/qt_printers.h"

namespace {

TFileManRecord Row(const char* name, uint64_t size, const char* type, int32_t modified, bool folder = false) {
  TFileManRecord record;
  record.Name = QString::fromUtf8(name);
  record.Size = size;
  record.TypeName = QString::fromUtf8(type);
  record.ModificationTime = modified;
  record.Attributes = folder ? EFS::eaDirectory : EFS::eaFile;
  return record;
}

QStringList Names(const std::vector<TFileManRecord>& records) {
  QStringList names;
  for (const TFileManRecord& record : records) names << record.Name;
  return names;
}

class RecordSortTest : public ::testing::Test {
 protected:
  // The default locale belongs to the whole process. It is fixed here so the order of names does
  // not depend on the machine, and TearDown sets the C locale for the tests that follow.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Names mix upper and lower case, so a comparison by character code would put C.txt before
  // b.txt. Among the files, size and time rise together (b.txt, a.pdf, C.txt, big.iso), which is
  // why the size and time orders expect the same lists.
  std::vector<TFileManRecord> Sample() const {
    return {
        Row("C.txt", 300, "Plain text", 30),         Row("b.txt", 100, "plain text", 10),
        Row("Zeta", 0, "File Folder", 5, true),      Row("big.iso", 1ULL << 30, "Disk image", 40),
        Row("alpha", 4096, "File Folder", 50, true), Row("a.pdf", 200, "PDF document", 20),
    };
  }
};

TEST_F(RecordSortTest, EachOrderByItsKeyWithFoldersFirstOrLast) {
  struct Case {
    uint8_t mode;
    QStringList expected;
  };
  // Each descending list is the exact reverse of its ascending one, and that includes the folders.
  // They lead in smNameAsc, smSizeDesc and smModifiedDesc and trail in the other three, still
  // sorted by the key: by size descending, alpha with 4096 comes before Zeta with 0.
  const Case cases[] = {
      {smNameAsc, {"alpha", "Zeta", "a.pdf", "b.txt", "big.iso", "C.txt"}},
      {smNameDesc, {"C.txt", "big.iso", "b.txt", "a.pdf", "Zeta", "alpha"}},
      {smSizeDesc, {"alpha", "Zeta", "big.iso", "C.txt", "a.pdf", "b.txt"}},
      {smSizeAsc, {"b.txt", "a.pdf", "C.txt", "big.iso", "Zeta", "alpha"}},
      {smModifiedDesc, {"alpha", "Zeta", "big.iso", "C.txt", "a.pdf", "b.txt"}},
      {smModifiedAsc, {"b.txt", "a.pdf", "C.txt", "big.iso", "Zeta", "alpha"}},
  };
  for (const Case& c : cases) {
    // Each order starts from the unsorted sample, so it cannot gain from the order before it.
    std::vector<TFileManRecord> records = Sample();
    SortRecords(records, c.mode);
    EXPECT_EQ(Names(records), c.expected) << "mode " << int(c.mode);
  }
}

TEST_F(RecordSortTest, TypeOrdersCompareTypeTextsWithoutCase) {
  std::vector<TFileManRecord> records = Sample();
  SortRecords(records, smTypeAsc);
  QStringList names = Names(records);
  // Guards the fixed positions used below: two folders, two files with distinct types, two with
  // equal ones.
  ASSERT_EQ(names.size(), 6);
  // The folders lead; "Plain text" and "plain text" are equal keys in either order.
  EXPECT_EQ(QStringList(names.mid(2, 2)), QStringList({"big.iso", "a.pdf"}));
  // Compared as a set, because rows with equal keys may come out in either order.
  EXPECT_EQ(QSet<QString>(names.begin() + 4, names.end()), QSet<QString>({"b.txt", "C.txt"}));

  SortRecords(records, smTypeDesc);
  names = Names(records);
  EXPECT_EQ(QSet<QString>(names.begin(), names.begin() + 2), QSet<QString>({"b.txt", "C.txt"}));
  EXPECT_EQ(QStringList(names.mid(2, 2)), QStringList({"a.pdf", "big.iso"}));
  // Both folders have the type "File Folder", so their order is open as well.
  EXPECT_EQ(QSet<QString>(names.begin() + 4, names.end()), QSet<QString>({"alpha", "Zeta"}));
}

TEST_F(RecordSortTest, SizesAndTimesCompareAsSignedNumbers) {
  std::vector<TFileManRecord> records = {Row("huge", ~0ULL, "", -1), Row("small", 1, "", 1)};
  SortRecords(records, smSizeDesc);
  EXPECT_EQ(Names(records), QStringList({"small", "huge"}));  // ~0 reads as -1
  // The time -1 sorts before 1. Read as unsigned it would be the largest value and come last.
  SortRecords(records, smModifiedAsc);
  EXPECT_EQ(Names(records), QStringList({"huge", "small"}));
}

TEST_F(RecordSortTest, UnknownOrderLeavesTheRowsAsListed) {
  std::vector<TFileManRecord> records = Sample();
  // The valid orders run from 0 to 7, so 8 is the first value past them.
  SortRecords(records, 8);
  EXPECT_EQ(Names(records), Names(Sample()));
}

TEST_F(RecordSortTest, ManyEqualKeysSortWithoutHarm) {
  std::vector<TFileManRecord> records;
  // The two names differ only in case and all other keys are equal; every third row is a folder,
  // 167 of the 500. A comparison that called equal rows less than each other would break the
  // strict weak ordering std::sort requires, and the sort could then run outside the vector.
  for (int i = 0; i < 500; ++i) records.push_back(Row(i % 2 ? "same" : "SAME", 7, "t", 3, i % 3 == 0));
  for (uint8_t mode = 0; mode < 8; ++mode) {
    SortRecords(records, mode);
    ASSERT_EQ(records.size(), 500u);
    // Even orders put the folders first, odd ones last.
    const bool foldersFirst = mode % 2 == 0;
    // The predicate picks the kind of row that should lead: folders for even orders, files for odd
    // ones. is_partitioned then fails if a row of that kind follows one of the other.
    EXPECT_TRUE(std::is_partitioned(records.begin(), records.end(),
                                    [&](const TFileManRecord& r) { return r.IsFolder() == foldersFirst; }))
        << "mode " << int(mode);
  }
}

TEST(FileExtensionTest, LowerCasedFromTheLastDot) {
  struct Case {
    const char* name;
    const char* extension;
  };
  // A dot counts only behind the last backslash or colon, so "C:\\dir.x\\file" has no extension. A
  // leading dot counts like any other, which makes all of ".bashrc" the extension, and a trailing
  // dot gives just ".". Lower-casing goes beyond ASCII.
  const Case cases[] = {
      {"archive.TAR.GZ", ".gz"},
      {"README", ""},
      {"Photo.JPG", ".jpg"},
      {".bashrc", ".bashrc"},
      {"trailing.", "."},
      {"a.b\\c", ""},
      {"a.b:c", ""},
      {"C:\\dir.x\\file", ""},
      {"\u00dcBER.\u00c4X", ".\u00e4x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
}

}  // namespace
