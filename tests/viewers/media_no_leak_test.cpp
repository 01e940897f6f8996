// No clear copy of a picture, a PDF or a medium reaches the disk while it is viewed, rendered,
// played or printed into memory. The scenario runs in a child process of this test program under
// "strace -f -e trace=%file": every file the child opened for writing that still exists must not
// hold the document's unique marker, and no file may have been created in a temporary folder
// but the test's own container. Afterwards every temporary folder is searched for the marker.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "ui/support/window_test.h"
#include "viewers/image/iviewer.h"
#include "viewers/image/picture_print.h"
#include "viewers/image/zoom_image_view.h"
#include "viewers/media/movie_control.h"
#include "viewers/media/moviedlg.h"
#include "viewers/support/media_builder.h"
#include "viewers/support/pdf_builder.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/pdf/pdfviewer.h"
#include "viewers/preview/print_job.h"

namespace {

constexpr const char* kMarkerVariable = "KELVANE_NO_LEAK_MARKER";

QStringList TemporaryFolders() {
  QStringList folders = {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                         QStringLiteral("/dev/shm")};
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) folders << runtime;
  folders << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  folders.removeDuplicates();
  return folders;
}

bool HoldsMarker(const QString& path, const QByteArray& marker) {
  QFile file(path);
  if (file.size() > (64 << 20) || !file.open(QIODevice::ReadOnly)) return false;
  return file.readAll().contains(marker);
}

// Files in the temporary folders changed since the start that hold the marker.
QStringList MarkedTemporaryFiles(const QByteArray& marker, const QDateTime& since) {
  QStringList found;
  for (const QString& folder : TemporaryFolders()) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (files.fileInfo().lastModified() < since) continue;
      if (HoldsMarker(path, marker)) found << path;
    }
  }
  return found;
}

// The scenario: each kind opened and used as the user would.
class MediaNoLeakScenario : public ViewerTesting::ViewerSafeTest {};

TEST_F(MediaNoLeakScenario, ViewEveryKind) {
  const QByteArray marker = qgetenv(kMarkerVariable);
  if (marker.isEmpty()) GTEST_SKIP() << "run by MediaNoLeakTest in a child process";
  Engine().MakeDir(u"/pics");

  // A picture, carrying the marker in a text chunk, shown, zoomed and printed into memory.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  picture.setText(QStringLiteral("Comment"), QString::fromLatin1(marker));
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
  }
  ASSERT_TRUE(png.contains(marker));
  PutDocument(QStringLiteral("/pics/secret.png"), png);
  {
    TfmIView viewer;
    viewer.show();
    ASSERT_TRUE(viewer.OpenImages(FileRows(QStringLiteral("/pics")), 0).isEmpty());
    viewer.acZoomInExecute();
    QTest::qWait(50);
    const QByteArray printed = RenderPagesToPdf(PicturePage(viewer.Viewer->Image()), CurrentPrinterLayout());
    EXPECT_FALSE(printed.isEmpty());
  }

  // A PDF with the marker in its page drawing, rendered page by page and at another zoom.
  ViewerTesting::PdfSpec spec;
  spec.pages = {QSizeF(200, 200), QSizeF(300, 200)};
  spec.marker = marker;
  PutDocument(QStringLiteral("/secret.pdf"), ViewerTesting::BuildPdf(spec));
  {
    TfmPDFView viewer;
    viewer.show();
    ASSERT_TRUE(viewer.OpenDocument(OpenSafeStream(QStringLiteral("/secret.pdf")), false).isEmpty());
    viewer.acNextPage->trigger();
    viewer.acZoomInExecute();
    QTest::qWait(50);
  }

  // Audio and video, loaded from their streams and played for a moment.
  PutDocument(QStringLiteral("/secret.wav"), ViewerTesting::BuildWav(1500, marker));
  PutDocument(QStringLiteral("/secret.avi"), ViewerTesting::BuildAvi(64, 48, 10, 10, marker));
  PrepareMediaBackend();
  if (MediaBackendAvailable()) {
    for (const QString& path : {QStringLiteral("/secret.wav"), QStringLiteral("/secret.avi")}) {
      TfmMovie window;
      ASSERT_TRUE(window.OpenMovie(OpenSafeStream(path), path.mid(1)).isEmpty()) << path.toStdString();
      window.show();
      window.btPlayClick();
      QTest::qWait(400);
      window.btStopClick();
    }
  }
}

class MediaNoLeakTest : public WindowTest {};

TEST_F(MediaNoLeakTest, NoFileHoldsTheMarkerOutsideTheContainer) {
  const QByteArray marker = "KELVANE-LEAK-MARKER-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
  const QString log =
      QDir(QDir::tempPath())
          .filePath(QStringLiteral("kelvane-no-leak-%1.strace").arg(QCoreApplication::applicationPid()));

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kMarkerVariable), QString::fromLatin1(marker));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The leak checker of a sanitizer build cannot run under strace; leaks are the other tests' job.
  const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(
      QStringLiteral("ASAN_OPTIONS"),
      sanitizer + (sanitizer.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QStringList scenario = {QCoreApplication::applicationFilePath(),
                                QStringLiteral("--gtest_filter=MediaNoLeakScenario.*")};
  if (strace.isEmpty()) {
    child.start(scenario[0], scenario.mid(1));
  } else {
    child.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                                    QStringLiteral("trace=%file"), QStringLiteral("-o"), log} +
                            scenario);
  }
  ASSERT_TRUE(child.waitForFinished(240000));
  const QByteArray output = child.readAll();
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

  EXPECT_EQ(MarkedTemporaryFiles(marker, start), QStringList());

  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed; only the temporary folders were searched";
  QFile trace(log);
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  const QByteArray calls = trace.readAll();
  trace.close();
  QFile::remove(log);

  // Every file opened for writing or created, by any call of the file family.
  static const QRegularExpression opened(
      QString::fromLatin1(R"re((?:open|openat|creat)\((?:[^,]*, )?"([^"]+)", ([A-Z_|]+))re"));
  QStringList written;
  QStringList createdInTemporary;
  for (const QString& line : QString::fromLocal8Bit(calls).split(u'\n')) {
    const QRegularExpressionMatch match = opened.match(line);
    if (!match.hasMatch()) continue;
    const QString path = match.captured(1);
    const QString flags = match.captured(2);
    const bool writes = flags.contains(QStringLiteral("O_WRONLY")) || flags.contains(QStringLiteral("O_RDWR")) ||
                        flags.contains(QStringLiteral("O_CREAT")) || line.contains(QStringLiteral("creat("));
    if (!writes || path.startsWith(QStringLiteral("/dev/")) || path.startsWith(QStringLiteral("/proc/")) ||
        path.startsWith(QStringLiteral("/sys/")))
      continue;
    // The safe itself: the container file is encrypted.
    if (path.contains(QStringLiteral("kelvane-blocks-"))) continue;
    written << path;
    for (const QString& folder : TemporaryFolders())
      if (path.startsWith(folder + u'/') && flags.contains(QStringLiteral("O_CREAT"))) createdInTemporary << path;
  }
  written.removeDuplicates();
  createdInTemporary.removeDuplicates();
  for (const QString& path : written) EXPECT_FALSE(HoldsMarker(path, marker)) << path.toStdString();
  EXPECT_EQ(createdInTemporary, QStringList());
}

}  // namespace
