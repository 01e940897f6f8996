// No clear copy of a document reaches a disk while the text editor opens, edits, saves,
// previews and prints it. The scenario program runs under strace with temporary folders of its
// own; afterwards no file it created or wrote, and no file in those folders or the system's
// temporary folder, holds the marker (in 8-bit or UTF-16 form), and the only files it created
// in its temporary folders are the container of its safe and the stand-in printer's notes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>

namespace {

// Reads the file in pieces of 1 MiB and looks for the marker in both forms. A file that cannot be
// opened counts as not holding it.
bool HoldsMarker(const QString& path, const QByteArray& marker) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The marker is plain Latin-1, so each character takes exactly two bytes in UTF-16: 23
  // characters give 46 bytes. The QByteArray copies them before the temporary string goes.
  const QByteArray wide(reinterpret_cast<const char*>(QString::fromLatin1(marker).utf16()), marker.size() * 2);
  QByteArray tail;
  while (!file.atEnd()) {
    const QByteArray chunk = tail + file.read(1 << 20);
    if (chunk.contains(marker) || chunk.contains(wide)) return true;
    // The end of this piece is put before the next one, so a marker lying across the border is
    // still found. The length of the wide form is enough for both forms.
    tail = chunk.right(wide.size());
  }
  return false;
}

// Hidden files are listed too, as temporary files often are; symbolic links are left out.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << walk.next();
  return files;
}

// Runs the scenario under strace, then judges it three ways: by the content of the paths the trace
// shows as written, by the content of files left in the temporary folders, and by the names of the
// files created there.
TEST(TextLeakTest, NoFileOutsideTheSafeHoldsTheDocument) {
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  // One second is taken off so that a file stamped by a slightly coarser clock still counts as
  // changed during the run.
  const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
  // Random for each run, so a match cannot come from an earlier run or from unrelated text.
  const QByteArray marker = "KLVMARK" + QUuid::createUuid().toByteArray(QUuid::Id128).left(16).toUpper();

  QTemporaryDir work;
  QDir(work.path()).mkpath(QStringLiteral("tmp"));
  QDir(work.path()).mkpath(QStringLiteral("runtime"));
  QDir(work.path()).mkpath(QStringLiteral("printer"));
  const QString printerFolder = work.filePath(QStringLiteral("printer"));
  const QString lp = work.filePath(QStringLiteral("lp"));
  {
    QFile script(lp);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nwc -c > '%1/size'\n").arg(printerFolder).toUtf8());
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before it is used.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  const QString log = work.filePath(QStringLiteral("strace.log"));
  QProcess scenario;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Set for the child alone: QDir::tempPath() in this process still names the system's temporary
  // folder, which is scanned further down.
  environment.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // A sanitizer build's leak check cannot run under strace.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  scenario.setProcessEnvironment(environment);
  scenario.setProcessChannelMode(QProcess::MergedChannels);
  // With -f strace also follows child processes, such as the print command, and %file limits the
  // trace to calls that take a path.
  scenario.start(strace,
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"), QStringLiteral("trace=%file"),
                  QStringLiteral("-o"), log, QStringLiteral(KELVANE_LEAK_SCENARIO), QString::fromLatin1(marker), lp});
  ASSERT_TRUE(scenario.waitForFinished(300000));
  const QByteArray output = scenario.readAll();
  // strace ends with the exit code of the program it ran, so 0 means the scenario's steps worked.
  ASSERT_EQ(scenario.exitCode(), 0) << output.toStdString();
  if (output.contains("Operation not permitted") && !QFileInfo::exists(log))
    GTEST_SKIP() << "strace may not trace here";
  EXPECT_TRUE(QFileInfo::exists(printerFolder + QStringLiteral("/size"))) << "the pages reached the printer";

  // Every path the scenario opened for writing, created or renamed into.
  QFile trace(log);
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  // Group 1 is the first quoted path and group 2 the rest of the line. For openat(AT_FDCWD,
  // "/tmp/a", O_RDWR|O_CREAT, 0600) = 5 they are /tmp/a and everything after its closing quote,
  // flags included.
  static const QRegularExpression writing(
      QStringLiteral(R"re((?:open|openat|creat|rename|renameat2?|link|linkat|mknodat?)\((?:[^"]*)"([^"]+)"(.*))re"));
  QSet<QString> written;
  QSet<QString> created;
  while (!trace.atEnd()) {
    const QString line = QString::fromUtf8(trace.readLine());
    const QRegularExpressionMatch match = writing.match(line);
    if (!match.hasMatch()) continue;
    const bool opens = line.contains(QStringLiteral("open"));
    // An open that neither writes nor creates cannot have left a copy.
    if (opens && !line.contains(QStringLiteral("O_WRONLY")) && !line.contains(QStringLiteral("O_RDWR")) &&
        !line.contains(QStringLiteral("O_CREAT"))) {
      continue;
    }
    for (const QString& path : {match.captured(1)}) {
      written.insert(path);
      if (line.contains(QStringLiteral("O_CREAT")) || !opens) created.insert(path);
    }
    // A rename or link names a second path: in rename("/a", "/b") group 2 starts with the comma,
    // and this finds /b.
    static const QRegularExpression second(QStringLiteral(R"re(, "([^"]+)")re"));
    for (auto more = second.globalMatch(match.captured(2)); more.hasNext();) written.insert(more.next().captured(1));
  }

  // An empty or misread trace would let the checks below pass with nothing to look at; the
  // container is known to be created, so it must appear.
  ASSERT_TRUE(std::any_of(created.begin(), created.end(), [](const QString& path) {
    return path.contains(QStringLiteral("kelvane-blocks-"));
  })) << "the trace shows the safe's container being made";
  QStringList leaks;
  for (const QString& path : written) {
    // A path that is gone by now, or is not a regular file, has no content left to read.
    if (QFileInfo(path).isFile() && !path.startsWith(QStringLiteral("/dev/")) && HoldsMarker(path, marker)) {
      leaks << path;
    }
  }
  QStringList scanned =
      FilesBelow(work.filePath(QStringLiteral("tmp"))) + FilesBelow(work.filePath(QStringLiteral("runtime")));
  // Only the top level of these shared folders is read, and only files changed since the start and
  // smaller than 64 MiB.
  for (const QString& folder : {QDir::tempPath(), QStringLiteral("/var/tmp")}) {
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (walk.hasNext()) {
      const QString path = walk.next();
      const QFileInfo info(path);
      if (info.lastModified() >= started && info.size() < (64 << 20)) scanned << path;
    }
  }
  for (const QString& path : scanned) {
    // A file can be in the trace and in a scanned folder; it is reported once.
    if (HoldsMarker(path, marker) && !leaks.contains(path)) leaks << path;
  }
  EXPECT_TRUE(leaks.isEmpty()) << leaks.join(u'\n').toStdString();

  // In its own temporary folders the scenario made only the container of its safe.
  QStringList unexpected;
  for (const QString& path : created) {
    const bool inTemporary = path.startsWith(work.filePath(QStringLiteral("tmp"))) ||
                             path.startsWith(work.filePath(QStringLiteral("runtime")));
    // Judged by name alone, so a file that was created and deleted again is still reported.
    if (inTemporary && !QFileInfo(path).isDir() &&
        !QFileInfo(path).fileName().startsWith(QStringLiteral("kelvane-blocks-")))
      unexpected << path;
  }
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();
}

}  // namespace
