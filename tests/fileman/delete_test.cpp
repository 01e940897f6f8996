// Deleting in a real safe: the confirmation, the question for a folder with contents and its
// answers, contents listed whole before any of them goes, the Delete records of every removal
// attempt and no more, cancel, and the boxes of failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/efs_handle_raii.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

// The first box of every run, whatever is selected. Each test therefore queues an answer to it
// before any other.
const QString kConfirmation = QStringLiteral(
    "The Delete operation permanently removes data without recovery option.\nAre you sure you wish to Delete the "
    "selected File(s) and Folder(s)?");

QString FolderQuestion(const QString& path) {
  return QStringLiteral(
             "The Folder %1 is not empty.\nAre you sure you want to permanently Delete it with all its Subfolders and "
             "Files?")
      .arg(path);
}

QStringList Paths(std::initializer_list<const char16_t*> paths) {
  QStringList list;
  for (const char16_t* path : paths) list << QString::fromStdU16String(path);
  return list;
}

// The tests share one small tree: an empty folder, a folder with a file and a subfolder, a folder
// with a single file, and a file in the root.
class DeleteTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    for (const char16_t* folder : {u"/Empty", u"/Full", u"/Full/Sub", u"/Other"}) Engine().MakeDir(folder);
    WriteFile(Engine(), u"/Full/a", Pattern(10, 1));
    WriteFile(Engine(), u"/Full/Sub/b", Pattern(5 << 20, 2));
    WriteFile(Engine(), u"/Other/c", Pattern(10, 3));
    WriteFile(Engine(), u"/loose", Pattern(10, 4));
  }
  // Leaves out the audit log, which lies in the root too and is not part of the tree under test.
  // Capitals sort first, so "loose" comes last.
  std::vector<WideString> Root() {
    std::vector<WideString> names = Names(Engine(), u"/");
    names.erase(std::remove(names.begin(), names.end(), u"$$$eventlog$$$.txt"), names.end());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A deletion has no target, so the second path of its record is empty.
  static TAuditRecord Deleted(const WideString& path) { return {loDelete, path, u""}; }
};

TEST_F(DeleteTest, NothingHappensUnlessTheUserConfirms) {
  prompt.Answer({TPromptButton::No});

  fileMan->DeleteSelected(Paths({u"/loose", u"/Empty"}));

  ASSERT_EQ(prompt.Asked().size(), 1u);
  EXPECT_EQ(prompt.Asked()[0].text, kConfirmation);
  EXPECT_EQ(prompt.Asked()[0].type, TPromptType::Confirmation);
  EXPECT_EQ(prompt.Asked()[0].buttons, TPromptButton::Yes | TPromptButton::No);
  // Not even the start is reported: progress begins only after the Yes.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(Root(), (std::vector<WideString>{u"Empty", u"Full", u"Other", u"loose"}));
}

TEST_F(DeleteTest, FilesAndAnEmptyFolderGoWithoutAFurtherQuestion) {
  prompt.Answer({TPromptButton::Yes});

  fileMan->DeleteSelected(Paths({u"/loose", u"/Empty"}));

  EXPECT_EQ(Root(), (std::vector<WideString>{u"Full", u"Other"}));
  // The overall progress is reported once and does not count items, unlike in a copy. Each item
  // goes from 0 to 100 instead.
  const std::vector<TReport> expected = {
      {'S', QStringLiteral("Deleting Files"), 0, 0},
      {'T', {}, 0, 100},
      {'F', QStringLiteral("/loose"), 0, 100},
      {'F', QStringLiteral("/loose"), 100, 100},
      {'F', QStringLiteral("/Empty"), 0, 100},
      {'F', QStringLiteral("/Empty"), 100, 100},
      {'E', {}, 0, 0},
  };
  EXPECT_EQ(reports, expected);
  // An empty folder goes at the first plain attempt and so has one record, like a file.
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{Deleted(u"/loose"), Deleted(u"/Empty")}));
}

TEST_F(DeleteTest, EachAnswerToTheFolderQuestion) {
  // The folder asked about has three records: the plain attempt, the attempt with its contents
  // and the one after them; a folder below it two. Contents go depth first in the engine's order.
  std::vector<TAuditRecord> fullTree = {Deleted(u"/Full"), Deleted(u"/Full")};
  // Whether the file or the subfolder comes first is up to the engine, so the expected records
  // follow a listing taken before anything is deleted.
  for (const WideString& name : Names(Engine(), u"/Full")) {
    if (name == u"Sub") {
      // The subfolder is covered by the answer for /Full: one attempt, then its file, then the
      // attempt that removes it, with no question in between.
      fullTree.insert(fullTree.end(), {Deleted(u"/Full/Sub"), Deleted(u"/Full/Sub/b"), Deleted(u"/Full/Sub")});
    } else {
      fullTree.push_back(Deleted(u"/Full/" + name));
    }
  }
  fullTree.push_back(Deleted(u"/Full"));
  const std::vector<TAuditRecord> otherAsked = {Deleted(u"/Other"), Deleted(u"/Other"), Deleted(u"/Other/c"),
                                                Deleted(u"/Other")};
  // After Yes to All the folder is taken with its contents at once, so the plain attempt that
  // leads to the question is missing: three records instead of four.
  const std::vector<TAuditRecord> otherNotAsked = {Deleted(u"/Other"), Deleted(u"/Other/c"), Deleted(u"/Other")};
  // The first list is taken by value, so fullTree stays whole for the next case.
  auto concat = [](std::vector<TAuditRecord> a, const std::vector<TAuditRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::vector<TPromptButton> answers;
    std::vector<WideString> left;
    std::vector<TAuditRecord> records;
  };
  // The first Yes in each row answers the confirmation, the rest the folder questions. A No leaves
  // /Full with the one record of its plain attempt and goes on to /Other; Cancel also leaves that
  // record, but nothing after it is touched, not even /loose.
  const Case cases[] = {
      {"Yes, Yes",
       {TPromptButton::Yes, TPromptButton::Yes, TPromptButton::Yes},
       {u"Empty"},
       concat(concat(fullTree, otherAsked), {Deleted(u"/loose")})},
      {"Yes to All",
       {TPromptButton::Yes, TPromptButton::YesToAll},
       {u"Empty"},
       concat(concat(fullTree, otherNotAsked), {Deleted(u"/loose")})},
      {"No, then Yes",
       {TPromptButton::Yes, TPromptButton::No, TPromptButton::Yes},
       {u"Empty", u"Full"},
       concat(concat({Deleted(u"/Full")}, otherAsked), {Deleted(u"/loose")})},
      {"Cancel",
       {TPromptButton::Yes, TPromptButton::Cancel},
       {u"Empty", u"Full", u"Other", u"loose"},
       {Deleted(u"/Full")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSafe();
    for (TPromptButton answer : c.answers) prompt.Answer({answer});

    fileMan->DeleteSelected(Paths({u"/Full", u"/Other", u"/loose"}));

    // Box 0 is the confirmation; the folder questions start at 1, about /Full and then /Other.
    for (size_t i = 1; i < prompt.Asked().size(); ++i) {
      const TAskedBox& box = prompt.Asked()[i];
      EXPECT_EQ(box.text, FolderQuestion(i == 1 ? QStringLiteral("/Full") : QStringLiteral("/Other")));
      EXPECT_EQ(box.buttons, TPromptButton::Yes | TPromptButton::No | TPromptButton::Cancel | TPromptButton::YesToAll);
    }
    EXPECT_EQ(Root(), c.left);
    EXPECT_EQ(AuditRecords(), c.records);
  }
}

TEST_F(DeleteTest, AFolderOfManyEntriesGoesWhole) {
  Engine().MakeDir(u"/Many");
  // Every tenth entry, from 0 to 50, is a folder with a file in it: six folders beside 54 files.
  for (int i = 0; i < 60; ++i) {
    const WideString name = u"/Many/" + QString::number(i).toStdU16String();
    if (i % 10 == 0) {
      Engine().MakeDir(name);
      WriteFile(Engine(), name + u"/inner", Pattern(1, 1));
    } else {
      WriteFile(Engine(), name, Pattern(1, 1));
    }
  }
  prompt.Answer({TPromptButton::Yes, TPromptButton::YesToAll});

  fileMan->DeleteSelected(Paths({u"/Many"}));

  EXPECT_FALSE(Engine().Exists(u"/Many"));
  // The confirmation and the question about /Many; the six folders inside bring no question of
  // their own.
  EXPECT_EQ(prompt.Asked().size(), 2u);
}

TEST_F(DeleteTest, CancelStopsAtTheItemInHand) {
  prompt.Answer({TPromptButton::Yes, TPromptButton::OK});
  // Reports of /loose: before and after; then /Empty before its removal.
  CancelAt('F', 2);

  // Counting from 0, the third file report is that of /Empty at 0 of 100. The cancel comes before
  // its removal is tried, so /Empty stays and has no record, and /Other is never reached.
  fileMan->DeleteSelected(Paths({u"/loose", u"/Empty", u"/Other"}));

  const TAskedBox& box = prompt.Asked().back();
  EXPECT_EQ(box.text, QStringLiteral("Operation has been cancelled!"));
  EXPECT_EQ(box.type, TPromptType::Warning);
  EXPECT_EQ(box.buttons, TPromptButtons(TPromptButton::OK));
  EXPECT_EQ(Root(), (std::vector<WideString>{u"Empty", u"Full", u"Other"}));
  EXPECT_EQ(AuditRecords(), std::vector<TAuditRecord>{Deleted(u"/loose")});
}

TEST_F(DeleteTest, AFileInUseEndsTheRunAndItsFolderIsNotAskedAboutAgain) {
  const uint64_t handle = Engine().Open(u"/Full/Sub/b", 0x7E0, 1, EFS::odOpenExisting, EFS::eaFile, 0);
  // Keeps the file open during the deletion and closes the handle when the test ends, even if an
  // ASSERT leaves it early.
  EFS::TEFSFileHandleRAII open(&Engine(), handle);
  prompt.Answer({TPromptButton::Yes, TPromptButton::YesToAll, TPromptButton::OK});

  fileMan->DeleteSelected(Paths({u"/Full", u"/loose"}));

  ASSERT_EQ(prompt.Asked().size(), 3u);
  EXPECT_EQ(prompt.Asked()[2].text, QStringLiteral("File is in use!"));
  EXPECT_EQ(prompt.Asked()[2].type, TPromptType::Information);
  EXPECT_TRUE(Engine().Exists(u"/Full/Sub/b"));
  // The failure ends the whole run, so the next selected item is left alone.
  EXPECT_TRUE(Engine().Exists(u"/loose"));
  std::vector<TAuditRecord> records = AuditRecords();
  // One record means one attempt: the file in use is not tried a second time.
  EXPECT_EQ(std::count(records.begin(), records.end(), Deleted(u"/Full/Sub/b")), 1);
}

TEST_F(DeleteTest, AFolderThatCannotGoIsShownAndTheRestGoesOn) {
  // An open listing keeps its folder: the folder's own box comes, the deletion goes on, and the
  // parent that still holds it fails once, in the run's box.
  EFS::EFS_FIND_DATA entry;
  const uint64_t listing = Engine().FindFirst(u"/Full/Sub", entry);
  // The last two answers are for two separate failure boxes, the subfolder's own and then the one
  // for /Full.
  prompt.Answer({TPromptButton::Yes, TPromptButton::YesToAll, TPromptButton::OK, TPromptButton::OK});

  fileMan->DeleteSelected(Paths({u"/Full", u"/loose"}));
  // The listing must stay open until the run is over, since it is what keeps /Full/Sub from going.
  Engine().FindClose(listing);

  const std::vector<QString> expected = {kConfirmation, FolderQuestion(QStringLiteral("/Full")),
                                         QStringLiteral("File is in use!"), QStringLiteral("Directory is not empty!")};
  EXPECT_EQ(BoxTexts(), expected);
  EXPECT_TRUE(Engine().Exists(u"/Full/Sub/b"));
  // The file beside the blocked subfolder goes whichever of the two the engine lists first.
  EXPECT_FALSE(Engine().Exists(u"/Full/a"));
  // /Full could not be removed, and that failure ends the run before /loose has its turn.
  EXPECT_TRUE(Engine().Exists(u"/loose"));
}

}  // namespace
