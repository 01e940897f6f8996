#pragma once
// The file manager's windows over a real formatted safe, its operations reported and their audit
// records written as the main window does: the offscreen QApplication of the window tests, every
// box (the windows' and the file manager's) answered by the scripted answerer, and English at
// the start of each test.
#include "fileman/support/fileops_fixture.h"
#include "fileman/ui/message_box_prompt.h"
#include "ui/support/modal_watchdog.h"
#include "ui/support/scripted_answerer.h"

namespace FileManTesting {

class WindowSafeTest : public FileOpsTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The level the properties and the file commands see.
  void LogInAs(TAccessLevel level) { fileMan->KeySafe->Level = level; }
  // The row of the listing of folder that has the name.
  TFileManRecord Row(const QString& folder, const QString& name);

  ScriptedAnswerer answerer;
  ModalWatchdog watchdog;
  TMessageBoxPrompt messageBoxPrompt;
};

// The long folder of the text-fit checks (ui/support/text_fit.h), every folder on the way made,
// with the long-named file of 2000 bytes in it. Returns the file's path.
WideString MakeDeepFile(EFS::TEFilesystem& filesystem);

}  // namespace FileManTesting
