#pragma once
// Holds off a suspend or hibernation while the main window exists: a logind "sleep" inhibitor
// taken over the system bus, released when the object goes. Where there is no system bus or
// logind refuses, it does nothing and says nothing: the program runs on as before.
#include <QDBusUnixFileDescriptor>

class TPowerInhibitor {
 public:
  TPowerInhibitor();
  ~TPowerInhibitor();
  TPowerInhibitor(const TPowerInhibitor&) = delete;
  TPowerInhibitor& operator=(const TPowerInhibitor&) = delete;

  bool Holding() const { return held_.isValid(); }

 private:
  // The inhibitor's file descriptor (a duplicate of our own); closing it releases the inhibitor.
  QDBusUnixFileDescriptor held_;
};
