// Shows the explorer over a small safe in one of its four view styles and saves a screenshot of
// it, for people to look at:
//   kelvane_explorer_screens --list
//   kelvane_explorer_screens <style>[:de] <picture.png>
// Prints the size of the window in pixels as WIDTHxHEIGHT once the picture is saved.
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <cstdio>
#include <map>
#include <memory>

#include "app/explorer/explorer_fixture.h"
#include "ui/core/translation.h"
#include "ui/support/screenshot.h"
#include "ui/support/text_fit.h"

namespace {

using FileManTesting::WriteFile;

// A real safe with a few folders and files, shown as the main window shows it after a mount.
class ScreenSafe : public ExplorerTesting::ExplorerTest {
 public:
  ScreenSafe() {
    SetUpTestSuite();
    SetUp();
    Engine().MakeDir(u"/Documents");
    Engine().MakeDir(u"/Pictures");
    Engine().MakeDir(u"/Documents/Letters");
    WriteFile(Engine(), u"/Documents/budget 2026.xlsx", ExplorerTesting::Bytes(48213, 1));
    WriteFile(Engine(), u"/Documents/minutes.txt", ExplorerTesting::Bytes(3120, 2));
    WriteFile(Engine(), u"/Documents/contract.pdf", ExplorerTesting::Bytes(284100, 3), EFS::eaFile | EFS::eaSecured);
    WriteFile(Engine(), u"/Documents/holiday.jpg", ExplorerTesting::Bytes(1250000, 4));
    WriteFile(Engine(), u"/Documents/notes.rtf", ExplorerTesting::Bytes(900, 5));
    WriteFile(Engine(), u"/Documents/" + LongFileName().toStdU16String(), ExplorerTesting::Bytes(2000, 6));
  }
  ~ScreenSafe() override { TearDown(); }
  void TestBody() override {}

  TExplorer& Shown(TViewStyle style) {
    Show();
    explorer->cbAddress->setEditText(QStringLiteral("/Documents"));
    explorer->SpeedButton1->click();
    Select({QStringLiteral("minutes.txt"), QStringLiteral("notes.rtf")});
    explorer->SetViewStyle(style);
    explorer->setWindowTitle(QStringLiteral("Tarvix™ Kelvane"));
    return *explorer;
  }
};

const std::map<QString, TViewStyle>& Styles() {
  static const std::map<QString, TViewStyle> styles = {{QStringLiteral("explorer-icons"), TViewStyle::Icons},
                                                       {QStringLiteral("explorer-list"), TViewStyle::List},
                                                       {QStringLiteral("explorer-tiles"), TViewStyle::Tiles},
                                                       {QStringLiteral("explorer-details"), TViewStyle::Details}};
  return styles;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--list")) {
    for (const auto& [name, style] : Styles()) std::printf("%s %s:de\n", qPrintable(name), qPrintable(name));
    return 0;
  }
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: %s --list | <style>[:de] <picture.png>\n", argv[0]);
    return 2;
  }
  const auto found = Styles().find(arguments[1].section(u':', 0, 0));
  if (found == Styles().end()) {
    std::fprintf(stderr, "unknown style: %s\n", qPrintable(arguments[1]));
    return 2;
  }
  const QString language = arguments[1].section(u':', 1, 1);
  auto safe = std::make_unique<ScreenSafe>();  // its set-up starts in English
  Translation::UseLanguage(language.isEmpty() ? QStringLiteral("en") : language);
  TExplorer& explorer = safe->Shown(found->second);
  explorer.Retranslate();
  const int result = SaveScreenshot(&explorer, arguments[2]);
  safe.reset();
  return result;
}
