// The build stamp, taken when this file is compiled.
#include "admin/web_addresses.h"

// __DATE__ pads a one-digit day with a space ("Jul  4 2007"); shown with one space as the
// program always showed it.
QString BuildDate() { return QString::fromLatin1(__DATE__).simplified(); }

QString BuildTime() { return QString::fromLatin1(__TIME__); }
