// Copying inside a real safe: contents byte for byte, attributes, the step list, progress, the
// overwrite question with each answer, cancel, the boxes and the audit records; an overwrite
// never loses the old version.
#include <gtest/gtest.h>

#include <algorithm>

#include "fileman/support/fileops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;
using EFS::eaArchive;
using EFS::eaDirectory;
using EFS::eaFile;
using EFS::eaHidden;
using EFS::eaReadOnly;
using EFS::eaSecured;
using EFS::eaSystem;

constexpr uint64_t kMiB = 1 << 20;
// The boxes' button sets are compared for equality with this one, so a button too many fails a
// test as surely as one that is missing.
constexpr TPromptButtons kOverwriteButtons =
    TPromptButton::Yes | TPromptButton::No | TPromptButton::Cancel | TPromptButton::NoToAll | TPromptButton::YesToAll;

// Keeps the given order, which the tests rely on: steps, questions and audit records are expected
// in the order of the selection.
QStringList Paths(std::initializer_list<const char16_t*> paths) {
  QStringList list;
  for (const char16_t* path : paths) list << QString::fromStdU16String(path);
  return list;
}

class CopyTest : public FileOpsTest {
 protected:
  // Folders are made one by one in the order given, so a list names each parent before its
  // children.
  void MakeDirs(std::initializer_list<const char16_t*> folders) {
    for (const char16_t* folder : folders) Engine().MakeDir(folder);
  }
  // Sorted by code unit, so that an expected list does not hang on the engine's order: capitals
  // come before small letters, as in Deep, big.bin, empty.txt.
  std::vector<WideString> SortedNames(const WideString& folder) {
    std::vector<WideString> names = Names(Engine(), folder);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CopyTest, FilesAndFoldersArriveByteForByteWithTheirAttributes) {
  struct SourceFile {
    const char16_t* path;
    size_t size;
    uint16_t attributes;
  };
  // The sizes cover no data at all, a single byte, and one full 4 MiB chunk with a tail of 4097
  // bytes. The last file lies three folders deep and carries several attributes at once.
  const SourceFile files[] = {
      {u"/Src/empty.txt", 0, eaFile},
      {u"/Src/big.bin", 4 * kMiB + 4097, eaFile | eaArchive},
      {u"/Src/Deep/top.txt", 1, eaFile | eaSystem},
      {u"/Src/Deep/L2/L3/secret.doc", 3000, eaFile | eaSecured | eaHidden | eaReadOnly},
  };
  MakeDirs({u"/Src", u"/Src/Deep", u"/Src/Deep/Empty", u"/Src/Deep/L2", u"/Src/Deep/L2/L3", u"/Dest"});
  // Each file gets a pattern of its own, so contents that ended up under the wrong name would
  // show. The check below starts again from 0 and must go through the files in the same order.
  uint8_t seed = 0;
  for (const SourceFile& file : files) WriteFile(Engine(), file.path, Pattern(file.size, seed++), file.attributes);
  const auto before = static_cast<int32_t>(std::time(nullptr));

  fileMan->CopyItems(Paths({u"/Src/empty.txt", u"/Src/big.bin", u"/Src/Deep"}), QStringLiteral("/Dest"));

  EXPECT_TRUE(prompt.Asked().empty());
  seed = 0;
  std::vector<TAuditRecord> expected;
  for (const SourceFile& file : files) {
    SCOPED_TRACE(Platform::ToUtf8(file.path));
    // Cuts off the four characters of "/Src": "/Src/Deep/top.txt" becomes "/Dest/Deep/top.txt".
    const WideString copy = u"/Dest" + WideString(file.path).substr(4);
    EXPECT_EQ(ReadFile(Engine(), copy), Pattern(file.size, seed++));
    EXPECT_EQ(Engine().GetAttributes(copy), file.attributes);
    // A copy has the times of its making.
    EXPECT_GE(TimesOf(Engine(), copy).Creation, before);
    expected.push_back({loCopy, file.path, copy});
  }
  // No file leads to this folder, so it arrives only if folders are steps of their own.
  EXPECT_EQ(Engine().GetAttributes(u"/Dest/Deep/Empty"), eaDirectory);
  EXPECT_EQ(SortedNames(u"/Dest"), (std::vector<WideString>{u"Deep", u"big.bin", u"empty.txt"}));
  // One Copy record per file, none for a folder; a folder's files follow in the engine's order.
  std::vector<TAuditRecord> records = AuditRecords();
  // Each source path occurs once, so sorting both lists by it leaves just one possible order to
  // compare.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.Source < b.Source; });
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.Source < b.Source; });
  EXPECT_EQ(records, expected);
}

TEST_F(CopyTest, ReportsTheRunTheStepsAndEachChunk) {
  MakeDirs({u"/Dest"});
  // Two full chunks of 4 MiB and a rest of 1 MiB, which gives file reports at 0, 4, 8 and 9 MiB.
  const uint64_t size = 9 * kMiB;
  WriteFile(Engine(), u"/a.bin", Pattern(size, 1));
  WriteFile(Engine(), u"/empty", {});

  // The missing path stands between two real ones to show that it is dropped when the list is
  // built: the total below is 2 steps, not 3.
  fileMan->CopyItems(Paths({u"/a.bin", u"/missing", u"/empty"}), QStringLiteral("/Dest"));

  const QString text = QStringLiteral("/a.bin to /Dest/a.bin");
  // Each row holds the kind, the text, the amount done and the total. The overall total is 100
  // until the list is ready and the number of steps after that. A step is counted before it
  // starts, so the last overall report is 1 of 2. The empty file has a single report, 0 of 0.
  const std::vector<TReport> expected = {
      {'S', QStringLiteral("Copying Files"), 0, 0},
      {'F', QStringLiteral("Preparing the File List..."), 0, 100},
      {'T', {}, 0, 100},
      {'T', {}, 0, 2},
      {'F', text, 0, size},
      {'F', text, 4 * kMiB, size},
      {'F', text, 8 * kMiB, size},
      {'F', text, size, size},
      {'T', {}, 1, 2},
      {'F', QStringLiteral("/empty to /Dest/empty"), 0, 0},
      {'E', {}, 0, 0},
  };
  EXPECT_EQ(reports, expected);
  EXPECT_TRUE(ReadFile(Engine(), u"/Dest/empty").empty());
}

TEST_F(CopyTest, EachOverwriteAnswer) {
  // Here a, b and c have an old version in the target folder and d has none. The field overwritten
  // names those that must hold the new bytes afterwards; lastCopied tells whether the run got as
  // far as d.
  struct Case {
    const char* name;
    std::vector<TPromptButton> answers;
    std::vector<WideString> overwritten;
    bool lastCopied;
  };
  // There are as many answers as questions expected. With "No, then No to All", a and b are asked
  // about, c is passed over without a question, and d is still copied because nothing stands in
  // its way.
  const Case cases[] = {
      {"Yes each time", {TPromptButton::Yes, TPromptButton::Yes, TPromptButton::Yes}, {u"a", u"b", u"c"}, true},
      {"Yes, No, Yes", {TPromptButton::Yes, TPromptButton::No, TPromptButton::Yes}, {u"a", u"c"}, true},
      {"Yes to All", {TPromptButton::YesToAll}, {u"a", u"b", u"c"}, true},
      {"No, then No to All", {TPromptButton::No, TPromptButton::NoToAll}, {}, true},
      {"Yes, then Cancel", {TPromptButton::Yes, TPromptButton::Cancel}, {u"a"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSafe();
    MakeDirs({u"/Src", u"/Dest"});
    const std::vector<WideString> names = {u"a", u"b", u"c", u"d"};
    // New versions have 1000 to 1003 bytes and seeds 0 to 3, old ones 50 bytes and seeds 10 to 12,
    // so no old version can pass for a new one.
    for (uint8_t i = 0; i < 4; ++i) WriteFile(Engine(), u"/Src/" + names[i], Pattern(1000 + i, i));
    for (uint8_t i = 0; i < 3; ++i) WriteFile(Engine(), u"/Dest/" + names[i], Pattern(50, 10 + i));
    for (TPromptButton answer : c.answers) prompt.Answer({answer});

    fileMan->CopyItems(Paths({u"/Src/a", u"/Src/b", u"/Src/c", u"/Src/d"}), QStringLiteral("/Dest"));

    // Must hold before the loop, which takes a box for each answer. In every case the questions
    // concern the first files in turn, so box i is about names[i].
    ASSERT_EQ(prompt.Asked().size(), c.answers.size());
    for (size_t i = 0; i < c.answers.size(); ++i) {
      const TAskedBox& box = prompt.Asked()[i];
      EXPECT_EQ(box.text, QStringLiteral("File %1 already exists!\nDo you want to overwrite it?")
                              .arg(QString::fromStdU16String(names[i])));
      EXPECT_EQ(box.type, TPromptType::Confirmation);
      EXPECT_EQ(box.buttons, kOverwriteButtons);
      EXPECT_EQ(box.helpContext, 0);
    }
    std::vector<TAuditRecord> expectedRecords;
    for (uint8_t i = 0; i < 3; ++i) {
      // A file the user refused keeps its old bytes and gets no audit record.
      const bool overwritten = std::count(c.overwritten.begin(), c.overwritten.end(), names[i]) > 0;
      EXPECT_EQ(ReadFile(Engine(), u"/Dest/" + names[i]), overwritten ? Pattern(1000 + i, i) : Pattern(50, 10 + i));
      if (overwritten) expectedRecords.push_back({loCopy, u"/Src/" + names[i], u"/Dest/" + names[i]});
    }
    if (c.lastCopied) expectedRecords.push_back({loCopy, u"/Src/d", u"/Dest/d"});
    EXPECT_EQ(Engine().Exists(u"/Dest/d"), c.lastCopied);
    EXPECT_EQ(AuditRecords(), expectedRecords);
    EXPECT_EQ(SortedNames(u"/Dest").size(), c.lastCopied ? 4u : 3u) << "no staging file is left";
  }
}

TEST_F(CopyTest, CancelAtAChunkLeavesNoPartialCopyAndKeepsTheOldVersion) {
  for (const bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "over an old version" : "new target");
    FreshSafe();
    MakeDirs({u"/Dest"});
    WriteFile(Engine(), u"/big.bin", Pattern(9 * kMiB, 1));
    // The safe has room for both versions: the new one is staged beside the old.
    if (targetExists) {
      WriteFile(Engine(), u"/Dest/big.bin", Pattern(2 * kMiB, 2));
      prompt.Answer({TPromptButton::Yes});
    }
    // This answers the failure box. It is queued after the Yes because the overwrite question,
    // when there is one, comes first.
    prompt.Answer({TPromptButton::OK});
    // Reports: "Preparing...", the file at 0, the file after its first chunk.
    CancelAt('F', 2);

    // CancelAt counts from 0, so 2 means the third file report, at 4 of 9 MiB: part of the new
    // version is already written when the run stops.
    fileMan->CopyItems(Paths({u"/big.bin"}), QStringLiteral("/Dest"));

    // The last box is the failure in both rounds; over an old version the overwrite question
    // stands before it.
    const TAskedBox& box = prompt.Asked().back();
    EXPECT_EQ(box.text, QStringLiteral("Error Copying /big.bin to /Dest/big.bin\nOperation has been cancelled!"));
    EXPECT_EQ(box.type, TPromptType::Information);
    EXPECT_EQ(box.buttons, TPromptButtons(TPromptButton::OK));
    if (targetExists) {
      EXPECT_EQ(ReadFile(Engine(), u"/Dest/big.bin"), Pattern(2 * kMiB, 2));
    }
    // The count would also give away a staged file left beside the old version.
    EXPECT_EQ(Names(Engine(), u"/Dest").size(), targetExists ? 1u : 0u);
    // The record was queued before the copy began and stays.
    EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{{loCopy, u"/big.bin", u"/Dest/big.bin"}}));
  }
}

TEST_F(CopyTest, ACancelBetweenFilesEndsTheRunWithoutABox) {
  MakeDirs({u"/Dest"});
  WriteFile(Engine(), u"/a", Pattern(10, 1));
  WriteFile(Engine(), u"/b", Pattern(10, 2));
  // Overall reports: 0 of 100, before the first step, before the second.
  CancelAt('T', 2);

  // The third overall report comes once /a is complete, so that copy stays and /b is never begun.
  // A cancel inside a file, by contrast, ends in a box.
  fileMan->CopyItems(Paths({u"/a", u"/b"}), QStringLiteral("/Dest"));

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(Names(Engine(), u"/Dest"), std::vector<WideString>{u"a"});
  // The progress display is closed after a cancel too.
  EXPECT_EQ(reports.back(), (TReport{'E', {}, 0, 0}));
}

TEST_F(CopyTest, AnOverwriteThatCannotFitIsRefusedBeforeTheOldVersionIsTouched) {
  MakeDirs({u"/Dest"});
  WriteFile(Engine(), u"/new.bin", Pattern(4 * kMiB, 1));
  WriteFile(Engine(), u"/Dest/new.bin", Pattern(kMiB, 2));
  // About 2 MiB stay free. Even with the 1 MiB of the old version added, that makes 3 MiB, too
  // little for the 4 MiB of the new one.
  FillUntil(Engine(), 2 * kMiB);
  prompt.Answer({TPromptButton::YesToAll, TPromptButton::OK});

  fileMan->CopyItems(Paths({u"/new.bin"}), QStringLiteral("/Dest"));

  EXPECT_EQ(BoxTexts().back(), QStringLiteral("Error Copying /new.bin to /Dest/new.bin\nNo more free space available"));
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/new.bin"), Pattern(kMiB, 2));
  EXPECT_TRUE(AuditRecords().empty()) << "the space test comes before the record";
}

// With room for the new version only in the old one's place, the copy writes over the old one.
TEST_F(CopyTest, ANewVersionThatFitsOnlyInTheOldOnesPlaceReplacesIt) {
  MakeDirs({u"/Dest"});
  WriteFile(Engine(), u"/new.bin", Pattern(6 * kMiB, 1));
  WriteFile(Engine(), u"/Dest/new.bin", Pattern(6 * kMiB, 2));
  // With about 3 MiB free, a 6 MiB version does not fit beside the old one, but it does fit once
  // the old one's 6 MiB count as room.
  const uint64_t left = FillUntil(Engine(), 3 * kMiB);
  prompt.Answer({TPromptButton::Yes});

  fileMan->CopyItems(Paths({u"/new.bin"}), QStringLiteral("/Dest"));

  ASSERT_EQ(prompt.Asked().size(), 1u) << "the overwrite question, and no failure";
  EXPECT_EQ(ReadFile(Engine(), u"/Dest/new.bin"), Pattern(6 * kMiB, 1));
  EXPECT_EQ(Names(Engine(), u"/Dest"), std::vector<WideString>{u"new.bin"});
  // Both versions have the same size, so the free space must come out as it was; a difference
  // would mean space lost or a leftover.
  EXPECT_EQ(FreeBytes(Engine()), left);
}

TEST_F(CopyTest, AFolderIsNeverCopiedIntoItself) {
  struct Case {
    std::vector<const char16_t*> selection;
    const char16_t* destination;
    const char* box;
  };
  // In turn: a folder into its own subfolder, into itself, and into the parent it already lies in,
  // where source and target are the same path; then a file onto itself, which gets the same
  // message.
  const Case cases[] = {
      {{u"/A"}, u"/A/B", "Error Copying /A to /A/B/A\nCannot copy Folder into itself!"},
      {{u"/A"}, u"/A", "Error Copying /A to /A/A\nCannot copy Folder into itself!"},
      {{u"/A"}, u"/", "Error Copying /A to /A\nCannot copy Folder into itself!"},
      {{u"/A/x.txt"}, u"/A", "Error Copying /A/x.txt to /A/x.txt\nCannot copy Folder into itself!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    FreshSafe();
    MakeDirs({u"/A", u"/A/B"});
    WriteFile(Engine(), u"/A/x.txt", Pattern(10, 1));
    prompt.Answer({TPromptButton::OK});

    QStringList selection;
    for (const char16_t* path : c.selection) selection << QString::fromStdU16String(path);
    fileMan->CopyItems(selection, QString::fromStdU16String(c.destination));

    EXPECT_EQ(BoxTexts(), std::vector<QString>{QString::fromUtf8(c.box)});
    EXPECT_EQ(SortedNames(u"/A"), (std::vector<WideString>{u"B", u"x.txt"}));
    EXPECT_TRUE(Names(Engine(), u"/A/B").empty());
    // The refusal comes before the record is queued, unlike a cancel during the copy, which leaves
    // its record behind.
    EXPECT_TRUE(AuditRecords().empty());
  }
}

TEST_F(CopyTest, AnEngineFailureOfAStepEndsTheRunInItsBox) {
  WriteFile(Engine(), u"/a", Pattern(10, 1));
  WriteFile(Engine(), u"/b", Pattern(10, 2));
  prompt.Answer({TPromptButton::OK});

  // The target folder does not exist, so the first step fails. The single box shows that /b is not
  // tried after it.
  fileMan->CopyItems(Paths({u"/a", u"/b"}), QStringLiteral("/Missing"));

  ASSERT_EQ(prompt.Asked().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], QStringLiteral("Error Copying /a to /Missing/a\nNo such file or directory!"));
  EXPECT_EQ(prompt.Asked()[0].helpContext, 0);
  // The audit log is itself a file in the root of the safe and so appears in this listing; the
  // dollar sign sorts before letters.
  EXPECT_EQ(SortedNames(u"/"), (std::vector<WideString>{u"$$$eventlog$$$.txt", u"a", u"b"}));
}

TEST_F(CopyTest, StepListsKeepFoldersFirstAndLeaveOutTheAuditLog) {
  MakeDirs({u"/A", u"/A/B"});
  WriteFile(Engine(), u"/A/B/x", Pattern(7, 1));
  WriteFile(Engine(), u"/top", Pattern(3, 1));

  std::vector<TFileOperation> flat;
  // With false as the last argument an item lands under its own name directly below the
  // destination. Of the four paths selected, the audit log and the missing one give no step; /A
  // gives three, itself and its contents.
  fileMan->BuildCopyList(Paths({u"/$$$eventlog$$$.txt", u"/missing", u"/A", u"/top"}), flat, QStringLiteral("/Dest"),
                         false);
  ASSERT_EQ(flat.size(), 4u);
  // A folder stands before what it holds, so it is there by the time its contents are copied into
  // it.
  EXPECT_EQ(flat[0].Source, u"/A");
  EXPECT_EQ(flat[0].Destination, u"/Dest/A");
  EXPECT_EQ(flat[0].Attributes, eaDirectory);
  EXPECT_EQ(flat[1].Source, u"/A/B");
  EXPECT_EQ(flat[1].Destination, u"/Dest/A/B");
  EXPECT_EQ(flat[2].Source, u"/A/B/x");
  EXPECT_EQ(flat[2].Destination, u"/Dest/A/B/x");
  EXPECT_EQ(flat[2].Size, 7u);
  EXPECT_EQ(flat[3].Destination, u"/Dest/top");

  // As the backup wizard builds its list: every item keeps its whole path below the root.
  for (const char16_t* root : {u"/", u"/Docs/"}) {
    std::vector<TFileOperation> kept;
    // Selecting the root makes the root itself the first step, followed by everything below it.
    fileMan->BuildCopyList(Paths({u"/"}), kept, QString::fromStdU16String(root), true);
    std::vector<std::pair<WideString, WideString>> pairs;
    for (const TFileOperation& step : kept) pairs.emplace_back(step.Source, step.Destination);
    // The root's closing slash must not be doubled: "/Docs/" gives the prefix "/Docs", and /A/B
    // goes to /Docs/A/B. For "/" the prefix is empty, and the root step is then written as "/".
    const WideString prefix = WideString(root) == u"/" ? u"" : u"/Docs";
    const std::vector<std::pair<WideString, WideString>> expected = {
        {u"/", prefix.empty() ? u"/" : prefix}, {u"/A", prefix + u"/A"},     {u"/A/B", prefix + u"/A/B"},
        {u"/A/B/x", prefix + u"/A/B/x"},        {u"/top", prefix + u"/top"},
    };
    EXPECT_EQ(pairs, expected);
  }
}

}  // namespace
