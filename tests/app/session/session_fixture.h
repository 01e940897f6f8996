#pragma once
// The session of the main window over a real data folder: a safe made by the first run of a
// window, log-ins at each level through the real log-in dialog, and the files of the safe read
// back from the disk. Every box is answered by the scripted answerer and every dialog is driven
// as it appears.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "keystore/string_list.h"
#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

class TfmConfWiz;

namespace SessionTesting {

inline constexpr char kUser[] = "alice";
inline constexpr char kAdmin[] = "admin phrase";
inline constexpr char kPublic[] = "public phrase";
inline constexpr char kPrivate[] = "private phrase";
inline constexpr char kShred[] = "shred phrase";

class SessionTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fills the wizard of the first run with the account above and the size, and finishes it.
  static void FinishFirstRunWizard(TfmConfWiz& wizard, int sizeMB);
  // The first run of a window that is not shown: the wizard as above, its two boxes answered OK.
  void ConfigureSafe(int sizeMB);
  // A window logged in through its log-in dialog; null when the log-in raised (the error is kept
  // in LastError).
  std::unique_ptr<TfmMain> LogIn(const char* username, const char* passphrase);
  // Closes a mounted window with Yes to the question.
  void CloseWithYes(TfmMain& main);
  // Puts a file with a few bytes into the safe of a mounted window, by a path of its name space.
  static void PutFile(TfmMain& main, const WideString& path);
  // The names of the window's listing of its current folder.
  static QStringList ListedNames(TfmMain& main);

  static QByteArray Contents(const QString& path);
  static Xdr::TStringList KeyEntries();
  // The superblock's mounted flag on the disk.
  static int MountedFlagOnDisk();
  static TAccessLevel LevelOf(const char* username, const char* passphrase);

  QString LastError;
  QTemporaryDir data;
  QString documents;
};

}  // namespace SessionTesting
