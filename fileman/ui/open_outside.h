#pragma once
// The Open command on a file of the safe: the file goes to the program the desktop associates
// with it, through a clear copy that the file monitor watches.
#include <QString>

class TFileMan;
class TfmFileMon;
class TfmTempChoice;
struct TFileManRecord;

// The two folders a clear copy may go to.
struct TTemporaryFolders {
  // The "temp" folder in the program's data folder on the USB device.
  QString Usb;
  // The PC's private temporary folder.
  QString Pc;
};

// Opens a file row of the file manager's current folder outside: refuses a Secured file, asks
// where the copy goes (or, once told not to ask again, only whether to open it), moves to the
// other folder when the file does not fit, and hands the file to the monitor, which is then
// shown.
void OpenFileOutside(const TFileManRecord& row, TFileMan& fileMan, TfmTempChoice& choice, TfmFileMon& monitor,
                     const TTemporaryFolders& folders);
