// A name of the user's is only ever text in a box: a host file whose name is markup is shown
// as it is written, and nothing it names outside the safe is opened.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <string>

#include "fileman/support/host_folder.h"
#include "fileman/support/window_safe_fixture.h"
#include "ui/support/modal_driver.h"

namespace {

using namespace FileManTesting;

using MarkupNameBoxTest = WindowSafeTest;

std::string PercentSlashes(const std::string& path) {
  std::string encoded;
  for (char c : path) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  return encoded;
}

// Counts the opens of one host file from now on.
class TOpenWatch {
 public:
  explicit TOpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  ~TOpenWatch() { ::close(fd_); }
  bool Opened() const {
    char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

TEST_F(MarkupNameBoxTest, OverwriteQuestionShowsAMarkupNameAsPlainText) {
  THostFolder host;
  const std::string bait = host / "bait.png";
  WriteHostFile(bait, {0x89, 'P', 'N', 'G'});
  const std::string name = "<img src=\"" + PercentSlashes(bait) + "\">.txt";
  WriteHostFile(host / name, {'x'});
  const QStringList upload{host.Q(name)};
  const QString question = QStringLiteral("File /") + QString::fromStdString(name) +
                           QStringLiteral(" already exists!\nDo you want to overwrite it?");

  // Through the scripted answerer: the text reaches the box as it is written.
  fileMan->UploadItems(upload);
  answerer.Answer({DialogButton::No});
  fileMan->UploadItems(upload);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{question});

  // Through the real box: its label shows the text as plain text.
  const TOpenWatch watch(bait);
  const MessageBoxHandler scripted = SetMessageBoxHandler({});
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  WhenModalShown<QMessageBox>([&](QMessageBox& box) {
    format = box.textFormat();
    shown = box.text();
    box.repaint();
    box.button(QMessageBox::No)->click();
  });
  fileMan->UploadItems(upload);
  SetMessageBoxHandler(scripted);

  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown, question);
  EXPECT_FALSE(watch.Opened());
}

}  // namespace
