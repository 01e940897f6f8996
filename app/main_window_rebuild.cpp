// Format and resize of the safe, at the Admin level. Both keep the account and the safe's key;
// both tear the mounted safe down and build an empty one. A resize never destroys the old safe
// before the new one exists, unless the disk has no room for both and the user agreed twice.
#include <QAction>
#include <QFileInfo>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>

#include "app/main_window.h"
#include "app/main_window_steps.h"
#include "app/session/resize_plan.h"
#include "engine/efexception.h"
#include "fileman/ui/file_monitor.h"
#include "keystore/ui/confwiz.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kFormatEditingText =
    N_("Some Files are still kept open by external applications.\nPlease close all Files and external applications "
       "before you Format the File System.");
constexpr const char* kFormatQuestion =
    N_("All the data will be irrecoverably lost.\nAre you sure you want to Format the File System?");
constexpr const char* kResizeEditingText =
    N_("Some files are still open in external applications.\nPlease close them before you format the file system.");
constexpr const char* kResizeQuestion = N_(
    "Resizing the Kelvane file system will permanently erase all data\ncurrently stored beyond any recovery "
    "possibility.\n\nIf you need to Resize the Kelvane, but still want to retain the data\ncurrently stored,you will "
    "need to first execute a Backup operation followed\nby a full Restore on the resized file system.\n\nDo you wish "
    "to "
    "continue?");
// The three numbers are filled in this order: the chosen size, the minimum, the maximum.
constexpr const char* kSizeDoesNotFitText = N_(
    "The safe cannot be given %d MB on this device.\nThe size must lie between %d MB and %d MB.\nThe safe has not been "
    "changed.");
constexpr const char* kOnlyInPlaceQuestion =
    N_("There is not enough free space to create the new safe beside the current one.\nThe current safe would have to "
       "be deleted first: should anything fail after that,\nneither the old nor the new safe would be there.\n\nDo you "
       "want to delete the current safe and create the new one in its place?");

constexpr uint16_t kBlockSize = 4096;
constexpr uint64_t kMiB = 1024 * 1024;

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

bool AnsweredYes(const char* question, DialogType type) {
  return WideMessageDlg(Translation::Translate(question), type, DialogButton::Yes | DialogButton::No, 0,
                        DialogButton::No) == DialogButton::Yes;
}

}  // namespace

// True means the caller must stop: the user has been told why and sees the list of open files. A
// monitor window that does not exist counts as nothing being edited.
bool TfmMain::RefuseWhileEditingOutside(const char* message) {
  if (!FileMonitor || !FileMonitor->HasEditingItems()) {
    return false;
  }
  InformationBox(Translation::Translate(message));
  FileMonitor->show();
  FileMonitor->raise();
  return true;
}

// Unmounts the engine first, then empties the lists and runs the unmount hooks. Container is left
// open on purpose: each caller closes it at the point where its file may be replaced.
void TfmMain::TearDownSafe() {
  CloseFileSystem();
  ForgetSafe();
  if (FileMonitor) FileMonitor->ClearItems();
}

// The common end of Format and Resize, reached on success and on failure. It must run once
// TearDownSafe has been called, because it is what enables the main window again.
void TfmMain::EndRebuild(bool mounted) {
  if (mounted) {
    FileMan->Mounted = true;
    SetSafeCommandsEnabled(true);
    if (OnMounted) OnMounted();
    FileMan->RefreshList();
  } else {
    // Nothing is mounted over a safe that is not there: the engine and the container go, and
    // Format and Resize stay offered so the Admin can try again.
    try {
      // The engine was given a pointer to Container, so it is replaced before the container is
      // closed. An error here is swallowed, since the remaining clean-up has to run in any case.
      FileMan->RecreateFilesystem();
    } catch (const EFS::EFException&) {
    }
    Container.Close();
    FileMan->Mounted = false;
    FileMan->Items.clear();
    if (OnListClear) OnListClear();
  }
  ShowAdminCommands(true);
  setEnabled(true);
  show();
}

// Puts a fresh engine over the container file. With formatContainer it lays out an empty file
// system holding just the two top folders; without it, it mounts the one already in the file.
// Errors are shown here and do not reach the caller.
void TfmMain::RebuildSafe(bool formatContainer) {
  const SecureBytes& key = FileMan->ACL->GetSoftwareKey();
  bool mounted = false;
  try {
    FileMan->RecreateFilesystem();
    Container.Close();
    Container.Mount(EFS::IContainer::kModeReadWrite, GetContainerFileName().toStdU16String());
    // Fetched after RecreateFilesystem, because a reference taken earlier would name the previous
    // engine.
    EFS::TEFilesystem& engine = *FileMan->Filesystem;
    engine.Init();
    if (formatContainer) {
      engine.Format(&Container, kBlockSize, key.data(), static_cast<uint16_t>(key.size()));
      engine.MakeDir(u"/Public");
      engine.MakeDir(u"/Private");
    } else {
      // The new container was formatted beside the old one and closed cleanly.
      try {
        engine.Mount(&Container, key.data(), static_cast<uint16_t>(key.size()));
      } catch (const EFS::TEFilesystem::RecoverErr&) {
      }
    }
    FileMan->OpenLog();
    // Set last, so that a failure in any step above, opening the log included, ends in the
    // unmounted branch of EndRebuild.
    mounted = true;
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  } catch (const EWideException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  }
  EndRebuild(mounted);
}

void TfmMain::miFormatClick() {
  if (!adminLoggedIn_) {
    return;
  }
  TBusyScope busy(*this);
  // Open files are checked first; while there are some, the question is not even asked.
  if (RefuseWhileEditingOutside(kFormatEditingText) || !AnsweredYes(kFormatQuestion, DialogType::Warning)) {
    return;
  }
  // The viewers show files of the safe, so they go before it is unmounted.
  if (CloseAllTabs) CloseAllTabs();
  setEnabled(false);
  TStepWindowScope steps(
      Translation::Translate("Formatting File System..."),
      {Translation::Translate("Flushing Secure Buffers"), Translation::Translate("Formatting File System")});
  TearDownSafe();
  NextStep();
  RebuildSafe(true);
}

// Works in two halves. Up to the closing of the tabs it only asks and measures, and every return
// leaves the safe mounted and unchanged. After that the safe is torn down, and every path has to
// end in EndRebuild, directly or through RebuildSafe.
void TfmMain::acResizeExecute() {
  if (!adminLoggedIn_) {
    return;
  }
  TBusyScope busy(*this);
  if (RefuseWhileEditingOutside(kResizeEditingText) || !AnsweredYes(kResizeQuestion, DialogType::Warning)) {
    return;
  }
  const QString path = GetContainerFileName();
  // A missing file has size 0, and the clamp keeps a negative value from turning into a huge
  // unsigned one.
  const uint64_t currentBytes = static_cast<uint64_t>(std::max<qint64>(QFileInfo(path).size(), 0));
  const TDiskRoom room = DiskRoomOf(GetDataFolder());
  const TSizeRange range = SafeSizeRange(room, currentBytes);
  int chosenMB = 0;
  {
    TfmConfWiz wizard(this);
    wizard.FirstPage = wizard.Page8;
    wizard.LastPage = wizard.Page8;
    // Keeps the slider's range from being inverted when no size is usable: a minimum of 50 with a
    // maximum of 20 gives 50 to 50, and the slider is disabled below.
    wizard.tbSize->setRange(range.minimumMB, std::max(range.minimumMB, range.maximumMB));
    // Whole megabytes, rounded down: 157,286,400 bytes give 150. The slider itself pulls a value
    // outside its range to the nearer end.
    wizard.tbSize->setValue(static_cast<int>(currentBytes / kMiB));
    wizard.tbSize->setEnabled(range.IsUsable());
    if (wizard.exec() != QDialog::Accepted) {
      return;
    }
    chosenMB = wizard.tbSize->value();
  }
  // The disk may have changed while the size page was open.
  const uint64_t newBytes = SafeBytesOf(chosenMB);
  const TDiskRoom roomNow = DiskRoomOf(GetDataFolder());
  // Decides the rest: TooLarge gives up, InPlaceOnly needs a second consent, and Beside goes on
  // without a further question.
  const TResizeRoom plan = CheckResizeRoom(roomNow, currentBytes, newBytes);
  if (plan == TResizeRoom::TooLarge) {
    const TSizeRange rangeNow = SafeSizeRange(roomNow, currentBytes);
    // The range is computed again from the room just measured, so the message agrees with the
    // decision. A negative maximum is shown as 0.
    InformationBox(FillPlaceholders(Translation::Translate(kSizeDoesNotFitText),
                                    {QString::number(chosenMB), QString::number(rangeNow.minimumMB),
                                     QString::number(std::max(rangeNow.maximumMB, 0))}));
    return;
  }
  if (plan == TResizeRoom::InPlaceOnly && !AnsweredYes(kOnlyInPlaceQuestion, DialogType::Warning)) {
    return;
  }

  if (CloseAllTabs) CloseAllTabs();
  setEnabled(false);
  TStepWindowScope steps(
      Translation::Translate("Configuring Device..."),
      {Translation::Translate("Flushing Secure Buffers"), Translation::Translate("Resizing File System"),
       Translation::Translate("Formatting File System")});
  TearDownSafe();
  NextStep();
  // Needed after the tear-down to set up the new container with the same key, so ForgetSafe must
  // not clear the ACL.
  const SecureBytes key = FileMan->ACL->GetSoftwareKey();
  try {
    if (plan == TResizeRoom::Beside) {
      // The old container file is still in place while the new one is prepared, so an error at
      // this point does not cost the old file. Container is closed only afterwards, because its
      // file is about to be replaced.
      PrepareResizedContainer(path, newBytes, key);
      Container.Close();
      ReplaceWithResizedContainer(path);
    } else {
      // Here the old file has to go before the new one exists, so it is closed first.
      Container.Close();
      RecreateContainerInPlace(path, newBytes, key);
    }
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
    // RebuildSafe is not reached on this path, and without this call the main window would stay
    // disabled.
    EndRebuild(false);
    return;
  } catch (const EWideException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
    EndRebuild(false);
    return;
  }
  NextStep();
  // The new container is already laid out, so it is mounted and not formatted a second time.
  RebuildSafe(false);
}
