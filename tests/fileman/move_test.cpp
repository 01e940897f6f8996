// Moving inside a real safe: items renamed into a folder with their contents and times, the
// one progress report and Move record per item, the refusals in their boxes, and an existing
// target removed only where the rename cannot then be refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "fileman/support/fileops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

// Moves, and in places copies, items inside a real safe, then checks the folder listings,
// contents, times, progress reports, audit records and boxes that result. Every test starts from
// the small tree the fixture builds, and tests that loop over refusals may ask for a fresh one per
// row. Questions and failure boxes go to a prompt that is scripted beforehand, so the answers must
// be queued before the operation starts. The central rule is that a refused move loses nothing,
// neither the item nor a target of the same name.
QStringList Paths(std::initializer_list<const char16_t*> paths) {
  QStringList list;
  for (const char16_t* path : paths) list << QString::fromStdU16String(path);
  return list;
}

// Says yes to every question, as a careless user would, and keeps every text asked.
class TAgreeingPrompt final : public TFileManPrompt {
 public:
  TPromptButton Ask(TPromptType, const QString& text, TPromptButtons buttons, int) override {
    texts << text;
    // The order matters: where both YesToAll and Yes are offered, YesToAll wins, so one answer
    // covers the later overwrite questions too. Cancel is returned only if none of the three is
    // offered.
    for (TPromptButton button : {TPromptButton::YesToAll, TPromptButton::Yes, TPromptButton::OK})
      if (buttons.testFlag(button)) return button;
    return TPromptButton::Cancel;
  }
  QStringList texts;
};

// The fixture's tree has a folder with a nested 5 MiB file, an empty destination and a small file
// with fixed times, so a loss of contents, attributes or times shows up.
class MoveTest : public FileOpsTest {
 protected:
  void SetUp() override {
    // The base class has to go first, because the lines below already write into its safe.
    FileOpsTest::SetUp();
    Engine().MakeDir(u"/A");
    Engine().MakeDir(u"/A/Sub");
    Engine().MakeDir(u"/Dest");
    WriteFile(Engine(), u"/A/Sub/deep.bin", Pattern(5 << 20, 1), EFS::eaFile | EFS::eaSecured);
    WriteFile(Engine(), u"/file.txt", Pattern(100, 2), EFS::eaFile | EFS::eaHidden, {100, 200, 300});
  }
  // Sorting makes the comparisons independent of the order in which the engine lists a folder. In
  // the expected lists "$" sorts before the letters, and capitals before small letters.
  std::vector<WideString> SortedNames(const WideString& folder) {
    std::vector<WideString> names = Names(Engine(), folder);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(MoveTest, ItemsMoveWithTheirContentsTimesAndAttributes) {
  // "/gone" does not exist. It is passed over without a box, a progress report or an audit record,
  // and the other two items still move.
  fileMan->MoveItems(Paths({u"/A", u"/file.txt", u"/gone"}), QStringLiteral("/Dest"));

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(SortedNames(u"/"), (std::vector<WideString>{u"$$$eventlog$$$.txt", u"Dest"}));
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/A/Sub/deep.bin"), Pattern(5 << 20, 1));
  EXPECT_EQ(Engine().GetAttributes(u"/Dest/A/Sub/deep.bin"), EFS::eaFile | EFS::eaSecured);
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/file.txt"), Pattern(100, 2));
  EXPECT_EQ(Engine().GetAttributes(u"/Dest/file.txt"), EFS::eaFile | EFS::eaHidden);
  EXPECT_EQ(TimesOf(Engine(), u"/Dest/file.txt"), (TTimes{100, 200, 300}));
  // A move reports 100 of 100 once per selected item, whatever its size: the folder with 5 MiB
  // below it counts the same as the 100-byte file, and nothing is reported for the files inside
  // it.
  const std::vector<TReport> expected = {
      {'S', QStringLiteral("Moving Files"), 0, 0},
      {'F', QStringLiteral("/A to /Dest/A"), 100, 100},
      {'F', QStringLiteral("/file.txt to /Dest/file.txt"), 100, 100},
      {'E', {}, 0, 0},
  };
  EXPECT_EQ(reports, expected);
  // The destination field holds the folder, for files and folders alike.
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{{loMove, u"/A", u"/Dest"}, {loMove, u"/file.txt", u"/Dest"}}));
}

TEST_F(MoveTest, RefusalsEndTheRunInTheirBox) {
  struct Case {
    std::vector<const char16_t*> selection;
    const char16_t* destination;
    const char* box;
  };
  // In the first row "/" is already the parent of "/file.txt", so the move would put the file onto
  // itself. "/A" would be refused for the same reason, but the run ends at the first refusal and
  // shows one box. The other rows move a folder into itself and into its own subfolder.
  const Case cases[] = {
      {{u"/file.txt", u"/A"}, u"/", "Error while Moving /file.txt to /\nCannot move a File or Folder to itself!"},
      {{u"/A"}, u"/A", "Error while Moving /A to /A\nCannot move a Folder into itself!"},
      {{u"/A"}, u"/A/Sub", "Error while Moving /A to /A/Sub\nCannot move folder into itself!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    FreshSafe();
    prompt.Answer({TPromptButton::OK});
    QStringList selection;
    for (const char16_t* path : c.selection) selection << QString::fromStdU16String(path);

    fileMan->MoveItems(selection, QString::fromStdU16String(c.destination));

    // An ASSERT is used because the next lines read element 0, which must exist.
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].text, QString::fromUtf8(c.box));
    EXPECT_EQ(prompt.Asked()[0].type, TPromptType::Information);
    EXPECT_EQ(SortedNames(u"/"), (std::vector<WideString>{u"$$$eventlog$$$.txt", u"A", u"Dest", u"file.txt"}));
    EXPECT_EQ(SortedNames(u"/A"), std::vector<WideString>{u"Sub"});
  }
}

TEST_F(MoveTest, OverwritingReplacesAFileAndKeepsTheMovedOnesTimes) {
  // The old target has 7 bytes and the moved file 100, with different patterns, so the contents
  // show which of the two is left.
  WriteFile(Engine(), u"/Dest/file.txt", Pattern(7, 9));
  prompt.Answer({TPromptButton::Yes});

  fileMan->MoveItems(Paths({u"/file.txt"}), QStringLiteral("/Dest"));

  EXPECT_EQ(prompt.Asked()[0].text, QStringLiteral("File file.txt already exists!\nDo you want to overwrite it?"));
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/file.txt"), Pattern(100, 2));
  // The times must be those the fixture gave the moved file, neither those of the replaced file
  // nor the time of the move.
  EXPECT_EQ(TimesOf(Engine(), u"/Dest/file.txt"), (TTimes{100, 200, 300}));
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{{loMove, u"/file.txt", u"/Dest"}}));
}

TEST_F(MoveTest, ATargetIsKeptWhereTheRenameWouldBeRefused) {
  // A folder with contents cannot be removed; a folder moved below itself is refused before
  // the same-named item there is touched.
  Engine().MakeDir(u"/Dest/A");
  // With this file inside, "/Dest/A" cannot be removed even after YesToAll, so the move fails and
  // both folders stay.
  WriteFile(Engine(), u"/Dest/A/keep", Pattern(3, 3));
  // This item has the name that "/A" would take inside "/A/Sub". Only an OK is queued for that
  // case: the refusal must come before any overwrite question.
  WriteFile(Engine(), u"/A/Sub/A", Pattern(4, 4));
  struct Case {
    const char16_t* destination;
    std::vector<TPromptButton> answers;
    const char* box;
  };
  const Case cases[] = {
      {u"/Dest",
       {TPromptButton::YesToAll, TPromptButton::OK},
       "Error while Moving /A to /Dest\nDirectory is not empty!"},
      {u"/A/Sub", {TPromptButton::OK}, "Error while Moving /A to /A/Sub\nCannot move folder into itself!"},
  };
  // Both rows run on the same safe, without a fresh one, because neither may change anything; the
  // contents are checked once after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (TPromptButton answer : c.answers) prompt.Answer({answer});
    fileMan->MoveItems(Paths({u"/A"}), QString::fromStdU16String(c.destination));
    // The last text is the one to compare, as the first row asks its overwrite question before the
    // failure box appears.
    EXPECT_EQ(prompt.Asked().back().text, QString::fromUtf8(c.box));
  }
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/A/keep"), Pattern(3, 3));
  EXPECT_EQ(ReadFile(Engine(), u"/A/Sub/A"), Pattern(4, 4));
  EXPECT_EQ(ReadFile(Engine(), u"/A/Sub/deep.bin"), Pattern(5 << 20, 1));
}

TEST_F(MoveTest, AnItemSpelledAnotherWayIsStillTheSameItem) {
  // Each spelling names "/file.txt", "/A" or the root, as the engine resolves it; moving or
  // copying it onto itself is refused and nothing is lost, whatever the answer to a question.
  struct Case {
    const char16_t* item;
    const char16_t* destination;
    bool copy;
  };
  // For example, "/A/../file.txt" goes into "/A", back to the root and then to the file, so moving
  // it to "/" is a move onto itself. Comparing the texts alone would miss this and could delete
  // the source as an existing target. The last three rows check the same for copying.
  const Case cases[] = {
      {u"/A/../file.txt", u"/", false},
      {u"//file.txt", u"/", false},
      {u"/./file.txt", u"/", false},
      {u"\\file.txt", u"/", false},
      {u"/file.txt", u"/A/..", false},
      {u"/file.txt", u"//", false},
      {u"/A/Sub/..", u"/", false},
      {u"/A/.", u"\\", false},
      {u"/.", u"/", false},
      {u"/A/..", u"/", false},
      {u"//", u"/", false},
      {u"\\", u"/", false},
      {u"/A/../file.txt", u"/", true},
      {u"\\file.txt", u"/.", true},
      {u"/A/.", u"/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(c.item).toStdString() + " to " +
                 QString::fromStdU16String(c.destination).toStdString() + (c.copy ? " (copy)" : ""));
    FreshSafe();
    // Agreeing to everything is the hardest case: if an overwrite were offered here, it would be
    // accepted and the item would be lost.
    TAgreeingPrompt agreeing;
    fileMan->Prompt = &agreeing;

    if (c.copy) {
      fileMan->CopyItems(Paths({c.item}), QString::fromStdU16String(c.destination));
    } else {
      fileMan->MoveItems(Paths({c.item}), QString::fromStdU16String(c.destination));
    }

    EXPECT_EQ(SortedNames(u"/"), (std::vector<WideString>{u"$$$eventlog$$$.txt", u"A", u"Dest", u"file.txt"}));
    EXPECT_EQ(ReadFile(Engine(), u"/file.txt"), Pattern(100, 2));
    EXPECT_EQ(ReadFile(Engine(), u"/A/Sub/deep.bin"), Pattern(5 << 20, 1));
    EXPECT_EQ(SortedNames(u"/A"), std::vector<WideString>{u"Sub"});
    ASSERT_FALSE(agreeing.texts.empty());
    // The wordings of the refusals differ between a file, a folder and a copy, so only the word
    // they share is checked.
    EXPECT_TRUE(agreeing.texts.back().contains(QStringLiteral("itself"))) << agreeing.texts.back().toStdString();
    // The agreeing prompt lives for one row only, so the file manager is pointed back at the
    // fixture's prompt before it goes away.
    fileMan->Prompt = &prompt;
  }
}

TEST_F(MoveTest, CancelStopsAfterTheItemInHand) {
  prompt.Answer({TPromptButton::OK});
  // The cancel is raised at the first file report. By then "/file.txt" has been moved, and it
  // stays in "/Dest" although the box names it; "/A" is never started.
  CancelAt('F', 0);

  fileMan->MoveItems(Paths({u"/file.txt", u"/A"}), QStringLiteral("/Dest"));

  EXPECT_EQ(prompt.Asked()[0].text,
            QStringLiteral("Error while Moving /file.txt to /Dest\nOperation has been cancelled!"));
  EXPECT_EQ(SortedNames(u"/Dest"), std::vector<WideString>{u"file.txt"});
  EXPECT_TRUE(Engine().Exists(u"/A"));
}

}  // namespace
