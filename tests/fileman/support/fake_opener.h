#pragma once
// A stand-in for the desktop's opener "xdg-open", first on PATH while it lives: it notes each
// argument it is started with and does nothing else. Broken, it stands for a desktop that
// cannot open anything.
#include <QString>
#include <QStringList>

#include "fileman/support/host_folder.h"

namespace FileManTesting {

class TFakeOpener {
 public:
  TFakeOpener();
  // Gives PATH back.
  ~TFakeOpener();
  TFakeOpener(const TFakeOpener&) = delete;
  TFakeOpener& operator=(const TFakeOpener&) = delete;

  // From now on no opener can be started at all.
  void Break();
  // The local files of the URLs the opener was started with, once it was started count times
  // (or after a few seconds, however often it was).
  QStringList OpenedFiles(int count);
  // The arguments the opener was started with, as given, once it was started count times (or
  // after a few seconds, however often it was).
  QStringList OpenedArguments(int count);

 private:
  THostFolder folder_;
  QByteArray savedPath_;
};

}  // namespace FileManTesting
