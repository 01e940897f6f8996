/*
 * Puts the file operations fixture under the real window environment. SetUp() and TearDown() wrap
 * those of FileOpsTest, and FreshSafe() reaches them too because they are virtual.
 */
#include "fileman/support/window_safe_fixture.h"

#include "ui/core/translation.h"
#include "ui/support/text_fit.h"
#include "ui/support/window_test.h"

namespace FileManTesting {

namespace {

// Starts the window tests' QApplication, with the settings that fixture gives it.
class TWindowApplication : public WindowTest {
 public:
  static void Start() { SetUpTestSuite(); }
};

}  // namespace

void WindowSafeTest::SetUpTestSuite() { TWindowApplication::Start(); }

void WindowSafeTest::SetUp() {
  Translation::UseLanguage(QStringLiteral("en"));
  FileOpsTest::SetUp();
  // The base SetUp() has pointed the new TFileMan at prompt, so this must follow it. BoxTexts()
  // reads prompt and does not see boxes asked here.
  fileMan->Prompt = &messageBoxPrompt;
}

void WindowSafeTest::TearDown() {
  FileOpsTest::TearDown();
  answerer.ExpectScriptUsed();
  Translation::UseLanguage(QStringLiteral("en"));
}

TFileManRecord WindowSafeTest::Row(const QString& folder, const QString& name) {
  std::vector<TFileManRecord> rows;
  fileMan->ListFolder(folder, rows);
  for (const TFileManRecord& row : rows) {
    if (row.Name == name) return row;
  }
  ADD_FAILURE() << "no row " << name.toStdString();
  return {};
}

WideString MakeDeepFile(EFS::TEFilesystem& filesystem) {
  WideString path;
  // Each parent is made before its child: "/a/b" makes "/a", then "/a/b". SkipEmptyParts drops the
  // empty piece before the leading slash.
  for (const QString& folder : LongSafeFolder().split(u'/', Qt::SkipEmptyParts)) {
    path += u"/" + folder.toStdU16String();
    filesystem.MakeDir(path);
  }
  path += u"/" + LongFileName().toStdU16String();
  // The explicit types select the Pattern() with a uint8_t seed; plain integers would be ambiguous
  // wherever the uint32_t one is visible too.
  WriteFile(filesystem, path, Pattern(size_t{2000}, uint8_t{1}));
  return path;
}

}  // namespace FileManTesting
