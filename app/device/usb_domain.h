#pragma once
// One domain (partition) of a USB device as the device reports it: a new record is empty.
#include <QString>
#include <QtGlobal>

struct TUSBDomain {
  QString Name;
  quint64 Size = 0;
  quint8 Flag = 0;
  quint8 Available = 0;
};
