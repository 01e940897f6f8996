#pragma once
// Hands a file on the disk to the program the desktop associates with its type.
#include <QString>

// Asks the desktop to open the file. Where the window system gives no desktop to ask (a
// headless platform), the desktop's opener "xdg-open" is started directly, as the desktop
// platforms do themselves. False when nothing could be started; the started program's own
// success is not known.
bool OpenWithAssociatedProgram(const QString& path);
