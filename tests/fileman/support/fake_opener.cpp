/*
 * Stands in for the desktop's opener by putting a folder with its own xdg-open script at the front
 * of PATH. The script appends its first argument to a log in that folder, and the two reading
 * methods wait for the log to fill and return its lines, raw or as local paths. PATH is changed
 * for the whole process from construction to destruction.
 */
#include "fileman/support/fake_opener.h"

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <fstream>

namespace FileManTesting {

TFakeOpener::TFakeOpener() : savedPath_(qgetenv("PATH")) {
  const std::string script = folder_ / "xdg-open";
  // The stream is a temporary and closes at the end of this statement, so the script is complete
  // before it is made executable.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (folder_ / "opened.log") << "'\n";
  ::chmod(script.c_str(), 0700);
  qputenv("PATH", QByteArray::fromStdString(folder_.Path()) + ':' + savedPath_);
}

TFakeOpener::~TFakeOpener() { qputenv("PATH", savedPath_); }

void TFakeOpener::Break() {
  ::chmod((folder_ / "xdg-open").c_str(), 0600);
  // The saved PATH is left off, so that a real xdg-open further along cannot step in for the
  // disabled script.
  qputenv("PATH", QByteArray::fromStdString(folder_.Path()));
}

QStringList TFakeOpener::OpenedFiles(int count) {
  QStringList files;
  for (const QString& argument : OpenedArguments(count)) files << QUrl::fromEncoded(argument.toUtf8()).toLocalFile();
  return files;
}

QStringList TFakeOpener::OpenedArguments(int count) {
  // The script runs as a process of its own and may log late, so the file is read again from the
  // start every 20 ms for up to five seconds. On timeout the caller gets the lines found so far,
  // possibly fewer than count.
  QStringList arguments;
  const QDeadlineTimer deadline(5000);
  do {
    arguments.clear();
    QFile log(QString::fromStdString(folder_ / "opened.log"));
    if (log.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.isEmpty()) arguments << QString::fromUtf8(line);
      }
    }
    if (arguments.size() >= count) break;
    QThread::msleep(20);
  } while (!deadline.hasExpired());
  return arguments;
}

}  // namespace FileManTesting
