// Listing folders of a real safe into rows, the eight orders over them, the change of folder
// and the making of folders.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <span>

#include "fileman/audit_log_codec.h"
#include "fileman/folder_walk.h"
#include "fileman/record_sort.h"
#include "fileman/search_handle_raii.h"
#include "fileman/support/safe_fixture.h"

namespace {

using namespace FileManTesting;
using EFS::eaDirectory;

// Runs a real file manager over a real safe and compares the rows it lists, the callbacks it makes
// and the records it logs with expected values. ListingTest turns the callbacks into strings in
// one events list, so a test checks both which calls came and in what order. SortOrderTest adds
// fixed files and a fixed locale for the sort orders. The last tests create folders and read the
// audit log back through LoggedRecords. Names reduces rows to their names in order, which is how
// the tests compare listings.
QStringList Names(const std::vector<TFileManRecord>& records) {
  QStringList names;
  for (const TFileManRecord& record : records) names << record.Name;
  return names;
}

class ListingTest : public SafeTest {
 protected:
  void SetUp() override {
    SafeTest::SetUp();
    fileMan->OnListClear = [this](TFileMan* sender) {
      EXPECT_EQ(sender, fileMan.get());
      events << "clear";
    };
    fileMan->OnListChanged = [this](TFileMan*) { events << "changed"; };
    fileMan->OnRefresh = [this](TFileMan*) { events << "refresh"; };
    fileMan->OnDirChanged = [this](TFileMan*, const QString& path) { events << "dir " + path; };
  }

  // Returns a pointer into Items, or null when no row has that name. The pointer is good only
  // until the rows are rebuilt or sorted again, so look rows up after the last RefreshList.
  const TFileManRecord* Row(const QString& name) const {
    for (const TFileManRecord& record : fileMan->Items) {
      if (record.Name == name) return &record;
    }
    return nullptr;
  }

  QStringList events;
};

TEST_F(ListingTest, EmptyFolderListsNoRows) {
  fileMan->RefreshList();
  EXPECT_TRUE(fileMan->Items.empty());
  // Even an empty folder gives the full pair of calls, so a view that empties itself on clear is
  // still told that the listing is done.
  EXPECT_EQ(events, QStringList({"clear", "changed"}));
}

TEST_F(ListingTest, RowsCarryTheEntryAndItsDescription) {
  Engine().MakeDir(u"/Docs");
  PutFile(u"/archive.TAR.GZ", 3000, 1500000000);
  PutFile(u"/README", 10, 1400000000, EFS::eaFile | EFS::eaHidden | EFS::eaSecured);
  fileMan->RefreshList();
  ASSERT_EQ(fileMan->Items.size(), 3u);

  const TFileManRecord* folder = Row("Docs");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->Attributes & eaDirectory);
  EXPECT_EQ(folder->TypeName, QStringLiteral("File Folder"));
  EXPECT_EQ(folder->Extension, QString());
  EXPECT_EQ(folder->IconIndex, fileMan->IconCache.GetDirectoryIconIndex());

  const TFileManRecord* archive = Row("archive.TAR.GZ");
  ASSERT_TRUE(archive);
  // Only the last suffix counts, and in lower case: "archive.TAR.GZ" gives ".gz", not ".tar.gz".
  // The type text is looked up by this same form.
  EXPECT_EQ(archive->Extension, QStringLiteral(".gz"));
  EXPECT_EQ(archive->TypeName, fileMan->IconCache.GetTypeName(QStringLiteral(".gz")));
  EXPECT_FALSE(archive->TypeName.isEmpty());
  EXPECT_GE(archive->IconIndex, 0);
  EXPECT_EQ(archive->Size, 3000u);
  EXPECT_EQ(archive->ModificationTime, 1500000000);
  EXPECT_EQ(archive->Folder, QStringLiteral("/"));
  EXPECT_TRUE(archive->FullPath.isEmpty());  // only ListFolder fills it
  EXPECT_EQ(archive->Owner, fileMan.get());

  const TFileManRecord* readme = Row("README");
  ASSERT_TRUE(readme);
  EXPECT_EQ(readme->Attributes, EFS::eaFile | EFS::eaHidden | EFS::eaSecured);
  EXPECT_EQ(readme->Extension, QString());
  // A name without a dot has neither extension nor type text, and takes the default icon rather
  // than an icon of a type.
  EXPECT_EQ(readme->TypeName, QString());
  EXPECT_EQ(readme->IconIndex, fileMan->IconCache.GetDefaultIconIndex());
}

TEST_F(ListingTest, OnlyTheRealRootsAuditLogIsHidden) {
  fileMan->OpenLog();
  Engine().MakeDir(u"/Public");
  PutFile(u"/$$$EVENTLOG$$$.txt", 1);  // another name: case counts
  PutFile(u"/Public/$$$eventlog$$$.txt", 2);
  fileMan->RefreshList();
  // Only the name in lower case is held back here. The user's file in capitals stays, and the
  // folder comes before it although no sort mode was set.
  EXPECT_EQ(Names(fileMan->Items), QStringList({"Public", "$$$EVENTLOG$$$.txt"}));

  fileMan->ChangeDir(QStringLiteral("/Public"));
  fileMan->RefreshList();
  EXPECT_EQ(Names(fileMan->Items), QStringList({"$$$eventlog$$$.txt"}));

  std::vector<TFileManRecord> records;
  fileMan->ListFolder(QStringLiteral("/Public"), records);
  EXPECT_EQ(Names(records), QStringList({"$$$eventlog$$$.txt"}));
  // ListFolder adds to the vector it is given, so the rows of the earlier call have to go first.
  records.clear();
  // "/Public/.." leads back to the root, and the log is hidden there too, so the rule depends on
  // the folder reached and not on how its path is spelled.
  fileMan->ListFolder(QStringLiteral("/Public/.."), records);
  EXPECT_EQ(Names(records), QStringList({"Public", "$$$EVENTLOG$$$.txt"}));
}

TEST_F(ListingTest, StagingFilesLeftByACrashAreNeitherListedNorWalked) {
  Engine().MakeDir(u"/Docs");
  PutFile(u"/Docs/$$$staging$$$.0", 3);
  PutFile(u"/Docs/report.txt", 4);
  fileMan->ChangeDir(QStringLiteral("/Docs"));
  fileMan->RefreshList();
  EXPECT_EQ(Names(fileMan->Items), QStringList({"report.txt"}));

  std::vector<TFileManRecord> records;
  fileMan->ListFolder(QStringLiteral("/Docs"), records);
  EXPECT_EQ(Names(records), QStringList({"report.txt"}));

  QStringList walked;
  // The walk has to skip the staging file by itself, since it hands out engine entries and not the
  // rows of a listing. It reports the folder "Docs" as well as the file inside it.
  WalkFolder(
      *fileMan, QStringLiteral("/"),
      [&](const QString&, const EFS::EFS_FIND_DATA& entry) {
        walked << QString::fromStdU16String(entry.Name);
        return true;
      },
      [](std::exception_ptr) {});
  // Sorting keeps the check free of the order in which the walk meets the entries.
  walked.sort();
  EXPECT_EQ(walked, QStringList({"Docs", "report.txt"}));
}

TEST_F(ListingTest, AUsersLogNamedFileIsListedInTheRootOfALevelFolder) {
  fileMan->OpenLog();
  Engine().MakeDir(u"/Public");
  PutFile(u"/Public/$$$eventlog$$$.txt", 2);
  // From here on "/" means "/Public" to the file manager, so a log-named file in that "/" is an
  // ordinary user file. The true log lies outside this root.
  fileMan->SetRootDir(QStringLiteral("/Public"));
  fileMan->RefreshList();
  ASSERT_EQ(Names(fileMan->Items), QStringList({"$$$eventlog$$$.txt"}));
  // Two bytes is what PutFile wrote, which shows that the row is the user's file and not the log.
  EXPECT_EQ(fileMan->Items[0].Size, 2u);
  EXPECT_FALSE(fileMan->IsAuditLogEntry(QStringLiteral("/"), QStringLiteral("$$$eventlog$$$.txt")));
}

// Gives the files sizes and times that rank alike: movie.mp4, C.txt, a.pdf, b.txt from largest to
// smallest and from newest to oldest. The size and time modes therefore expect the same file
// order. Names mix capitals and small letters so that a comparison by character code, which puts
// "C.txt" before "a.pdf", would fail.
class SortOrderTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Engine().MakeDir(u"/zeta");  // an empty folder: its size is its directory file's
    Engine().MakeDir(u"/Alpha");
    PutFile(u"/C.txt", 300, 3000);
    PutFile(u"/b.txt", 100, 1000);
    PutFile(u"/movie.mp4", 5000, 5000);
    PutFile(u"/a.pdf", 200, 2000);
  }
  void TearDown() override {
    // The default locale belongs to the whole process, so it is set back to C here; otherwise
    // later tests would run with US English.
    QLocale::setDefault(QLocale::c());
    ListingTest::TearDown();
  }
};

TEST_F(SortOrderTest, EachOrderOverTheListingOfTheSafe) {
  fileMan->RefreshList();
  const QString txt = fileMan->IconCache.GetTypeName(QStringLiteral(".txt"));
  const QString pdf = fileMan->IconCache.GetTypeName(QStringLiteral(".pdf"));
  const QString mp4 = fileMan->IconCache.GetTypeName(QStringLiteral(".mp4"));
  // An unknown type has an empty text, and with empty texts the type comparisons below would hold
  // without proving anything.
  ASSERT_FALSE(txt.isEmpty());
  ASSERT_FALSE(pdf.isEmpty());
  ASSERT_FALSE(mp4.isEmpty());

  struct Case {
    uint8_t mode;
    QStringList files;  // in order
    // Tells which end the two folders take among the six rows. True means folders at 0 and 1 and
    // files from 2 on; false means files at 0 to 3 and folders at 4 and 5. It does not follow
    // ascending or descending: smNameAsc and smSizeDesc both put folders first.
    bool foldersFirst;
  };
  const Case cases[] = {
      {smNameAsc, {"a.pdf", "b.txt", "C.txt", "movie.mp4"}, true},
      {smNameDesc, {"movie.mp4", "C.txt", "b.txt", "a.pdf"}, false},
      {smSizeDesc, {"movie.mp4", "C.txt", "a.pdf", "b.txt"}, true},
      {smSizeAsc, {"b.txt", "a.pdf", "C.txt", "movie.mp4"}, false},
      {smModifiedDesc, {"movie.mp4", "C.txt", "a.pdf", "b.txt"}, true},
      {smModifiedAsc, {"b.txt", "a.pdf", "C.txt", "movie.mp4"}, false},
  };
  for (const Case& c : cases) {
    events.clear();
    fileMan->SetSortMode(c.mode);
    EXPECT_EQ(events, QStringList({"clear", "changed"}));
    EXPECT_EQ(fileMan->SortMode, c.mode);
    const QStringList names = Names(fileMan->Items);
    // Stops the test before the slices below, which count on exactly two folders and four files.
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(c.foldersFirst ? names.mid(2) : names.mid(0, 4), c.files) << "mode " << int(c.mode);
    const QStringList folders = c.foldersFirst ? names.mid(0, 2) : names.mid(4);
    // Folders are compared as a set because the fixture fixes neither their sizes nor their times,
    // so their order between themselves is open in most modes.
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()), QSet<QString>({"Alpha", "zeta"}))
        << "mode " << int(c.mode);
  }
  // Folders by name: "Alpha" before "zeta" without regard to case.
  fileMan->SetSortMode(smNameAsc);
  EXPECT_EQ(Names(fileMan->Items).mid(0, 2), QStringList({"Alpha", "zeta"}));

  // By type text, folders first, then the files' type texts in order without regard to case.
  const auto byText = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  fileMan->SetSortMode(smTypeAsc);
  QStringList types;
  for (const TFileManRecord& record : fileMan->Items) types << record.TypeName;
  EXPECT_EQ(types.mid(0, 2), QStringList({"File Folder", "File Folder"}));
  QStringList fileTypes = types.mid(2);
  // Accepts equal texts side by side, such as those of b.txt and C.txt, because byText is a strict
  // comparison.
  EXPECT_TRUE(std::is_sorted(fileTypes.begin(), fileTypes.end(), byText)) << fileTypes.join(", ").toStdString();
  std::sort(fileTypes.begin(), fileTypes.end());
  // The .txt text stands twice, for b.txt and C.txt. Both lists are then put in plain order, so
  // this part checks which texts occur and how often, while the check above covers their sequence.
  QStringList expectedTypes{pdf, txt, txt, mp4};
  std::sort(expectedTypes.begin(), expectedTypes.end());
  EXPECT_EQ(fileTypes, expectedTypes);

  fileMan->SetSortMode(smTypeDesc);
  types.clear();
  for (const TFileManRecord& record : fileMan->Items) types << record.TypeName;
  EXPECT_EQ(types.mid(4), QStringList({"File Folder", "File Folder"}));
  fileTypes = types.mid(0, 4);
  // Reading backwards turns a descending list into an ascending one, so the same strict comparison
  // serves. Negating it instead would break on equal texts.
  EXPECT_TRUE(std::is_sorted(fileTypes.rbegin(), fileTypes.rend(), byText)) << fileTypes.join(", ").toStdString();
}

TEST_F(SortOrderTest, RefreshKeepsTheChosenOrder) {
  fileMan->SetSortMode(smSizeAsc);
  // The new listing has to be sorted by the stored mode; falling back to the name order would put
  // the folders first.
  fileMan->RefreshList();
  EXPECT_EQ(Names(fileMan->Items).mid(0, 4), QStringList({"b.txt", "a.pdf", "C.txt", "movie.mp4"}));
}

TEST_F(ListingTest, ListFolderAppendsRowsWithFullPathsAndCallsNothing) {
  Engine().MakeDir(u"/Docs");
  Engine().MakeDir(u"/Docs/Sub");
  PutFile(u"/Docs/b.txt", 1);
  PutFile(u"/Docs/A.txt", 1);
  std::vector<TFileManRecord> records(1);
  // Starts as the only row, at index 0, and ends at index 3, so the rows already in the vector
  // take part in the sort. The name is chosen to come last.
  records[0].Name = QStringLiteral("zz earlier");
  fileMan->ListFolder(QStringLiteral("/Docs"), records);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(Names(records), QStringList({"Sub", "A.txt", "b.txt", "zz earlier"}));
  EXPECT_EQ(records[0].FullPath, QStringLiteral("/Docs/Sub"));
  EXPECT_EQ(records[1].FullPath, QStringLiteral("/Docs/A.txt"));
  EXPECT_EQ(records[1].Folder, QStringLiteral("/Docs"));
  // ListFolder works on the caller's vector alone: the rows on display stay as they were and no
  // callback runs.
  EXPECT_TRUE(fileMan->Items.empty());
}

TEST_F(ListingTest, EngineErrorsOfAListingArriveAsFileManErrors) {
  PutFile(u"/file.txt", 1);
  std::vector<TFileManRecord> records;
  struct Case {
    const char* path;
    std::u16string message;
  };
  const Case cases[] = {
      {"/missing", u"No such file or directory!"},
      {"/file.txt", u"No files found!"},
  };
  for (const Case& c : cases) {
    try {
      fileMan->ListFolder(QString::fromLatin1(c.path), records);
      // Without this line a call that throws nothing would pass the case unnoticed.
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const TFileMan::Err& error) {
      EXPECT_EQ(error.Message, c.message);
    }
  }
  // A listing that fails leaves the caller's vector without new rows.
  EXPECT_TRUE(records.empty());
}

TEST_F(ListingTest, SearchGuardClosesTheListingAlsoWhenAnErrorLeaves) {
  Engine().MakeDir(u"/Docs");
  EFS::EFS_FIND_DATA entry;
  uint64_t handle = 0;
  try {
    const TEFSSearchHandleRAII search(&Engine(), Engine().FindFirst(u"/Docs", entry));
    // The number is copied out because the guard is destroyed while the error leaves the block,
    // before the handler is entered.
    handle = search.Handle();
    throw TFileMan::Err(u"stop");
  } catch (const TFileMan::Err&) {
  }
  // Zero is the starting value, so this shows that a search was really opened; otherwise the error
  // below could come from a handle that never existed.
  ASSERT_NE(handle, 0u);
  EXPECT_THROW(Engine().FindNext(handle, entry), EFS::TEFilesystem::InvalidHandleErr);
}

TEST_F(ListingTest, NothingIsListedWhileNoSafeIsMounted) {
  PutFile(u"/file.txt", 1);
  fileMan->Mounted = false;
  // Without a mounted safe both listing calls return quietly: no rows, no error and no callbacks,
  // although the engine still holds a file.
  fileMan->RefreshList();
  std::vector<TFileManRecord> records;
  fileMan->ListFolder(QStringLiteral("/"), records);
  EXPECT_TRUE(fileMan->Items.empty());
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(events.isEmpty());
  // Sorting still works and still notifies.
  fileMan->SetSortMode(smSizeAsc);
  EXPECT_EQ(events, QStringList({"clear", "changed"}));
}

TEST_F(ListingTest, ChangeDirReportsTheNewFolderThenAsksForARefresh) {
  Engine().MakeDir(u"/Docs");
  Engine().MakeDir(u"/Docs/Sub");
  fileMan->ChangeDir(QStringLiteral("/Docs/./Sub/"));
  // The path is reported in canonical form, without "." and the closing slash. The folder is
  // announced before the refresh is asked for, so a listener already knows the new folder when it
  // lists.
  EXPECT_EQ(events, QStringList({"dir /Docs/Sub", "refresh"}));
  // Taken relative to the current folder "/Docs/Sub", which gives "/Docs".
  fileMan->ChangeDir(QStringLiteral(".."));
  EXPECT_EQ(Engine().GetCurrentDir(), u"/Docs");
}

TEST_F(ListingTest, FailedChangeDirCallsNothingAndStays) {
  Engine().MakeDir(u"/Docs");
  PutFile(u"/file.txt", 1);
  fileMan->ChangeDir(QStringLiteral("/Docs"));
  // Drops the calls of the successful change, so that what is left can only come from the
  // failures.
  events.clear();
  // ChangeDir lets the engine's own error types through, unlike ListFolder, whose errors arrive as
  // TFileMan::Err.
  EXPECT_THROW(fileMan->ChangeDir(QStringLiteral("/missing")), EFS::TEFilesystem::NoSuchFileErr);
  EXPECT_THROW(fileMan->ChangeDir(QStringLiteral("/file.txt")), EFS::TEFilesystem::InvalidFileErr);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(Engine().GetCurrentDir(), u"/Docs");
}

// The records of the audit log, as a reader finds them.
std::vector<TLogEntry> LoggedRecords(const std::vector<uint8_t>& log) {
  // The log starts with a 24-byte header, followed by slots of 1088 bytes. The caller must pass at
  // least the header and every slot below the mark, since the spans are built on the raw pointer.
  const TLogHeader header = DecodeLogHeader(std::span<const uint8_t, 24>(log.data(), 24));
  std::vector<TLogEntry> records;
  // The mark is the exclusive end of the records. With a mark of 1112 the loop reads the slot at
  // 24, steps to 24 + 1088 = 1112 and stops with one record.
  for (uint64_t offset = 24; offset < header.HighWaterMark; offset += 1088) {
    records.push_back(DecodeLogEntry(std::span<const uint8_t, 1088>(log.data() + offset, 1088)));
  }
  return records;
}

// Copies up to the first zero character, so the field must contain one.
std::u16string Text(const std::array<char16_t, 260>& field) { return std::u16string(field.data()); }

TEST_F(ListingTest, CreateFolderMakesItAndWritesItsRecord) {
  fileMan->OpenLog();
  Engine().MakeDir(u"/Docs");
  fileMan->ChangeDir(QStringLiteral("/Docs"));
  fileMan->CreateFolder(QStringLiteral("New"));
  EXPECT_TRUE(Engine().Exists(u"/Docs/New"));
  EXPECT_TRUE(prompt.Asked().empty());

  const std::vector<TLogEntry> records = LoggedRecords(ReadSafeFile(u"/$$$eventlog$$$.txt"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Operation, loCreateFolder);
  // The record keeps the name as it was given and the folder it was created in as two fields, not
  // one joined path.
  EXPECT_EQ(Text(records[0].Source), u"New");
  EXPECT_EQ(Text(records[0].Destination), u"/Docs");
}

TEST_F(ListingTest, FailedCreateFolderIsShownAndStillRecorded) {
  fileMan->OpenLog();
  Engine().MakeDir(u"/Docs");
  // The answer is set before the call because CreateFolder asks the prompt while it runs.
  prompt.Answer({TPromptButton::OK});
  fileMan->CreateFolder(QStringLiteral("Docs"));

  ASSERT_EQ(prompt.Asked().size(), 1u);
  const TAskedBox& box = prompt.Asked()[0];
  EXPECT_EQ(box.type, TPromptType::Information);
  // The error does not leave CreateFolder: its text is put under a fixed heading in the box, and
  // the call returns normally.
  EXPECT_EQ(box.text, QStringLiteral("Error Creating Folder:\nFolder or file with this name already exists!"));
  EXPECT_EQ(box.buttons, TPromptButtons(TPromptButton::OK));
  EXPECT_EQ(box.helpContext, 0);

  const std::vector<TLogEntry> records = LoggedRecords(ReadSafeFile(u"/$$$eventlog$$$.txt"));
  // The record is written although no folder was made, so an entry in the log tells of an attempt
  // and not of its success.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Operation, loCreateFolder);
  EXPECT_EQ(Text(records[0].Source), u"Docs");
  EXPECT_EQ(Text(records[0].Destination), u"/");
}

}  // namespace
