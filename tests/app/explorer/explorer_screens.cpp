// The screens program of the explorer (ui/support/screens_program.h), over a small real safe, in
// each of its four view styles.
#include <QComboBox>
#include <QToolButton>
#include <memory>

#include "app/explorer/explorer_fixture.h"
#include "ui/support/screens_program.h"
#include "ui/support/text_fit.h"

namespace {

using FileManTesting::WriteFile;

// A real safe with a few folders and files, shown as the main window shows it after a mount.
class ScreenSafe : public TFixtureOutsideTest<ExplorerTesting::ExplorerTest> {
 public:
  ScreenSafe() {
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

  // The explorer stays the safe's.
  std::unique_ptr<QWidget> ShownIn(TViewStyle style) {
    Show();
    explorer->cbAddress->setEditText(QStringLiteral("/Documents"));
    explorer->SpeedButton1->click();
    Select({QStringLiteral("minutes.txt"), QStringLiteral("notes.rtf")});
    explorer->SetViewStyle(style);
    explorer->setWindowTitle(QStringLiteral("Tarvix™ Kelvane"));
    explorer->Retranslate();
    return nullptr;
  }
  QWidget* Explorer() const { return explorer.get(); }
};

std::unique_ptr<ScreenSafe> safe;

ScreenSafe& Safe() { return MadeOnFirstUse(safe); }

TScreens Screens() {
  return {
      {QStringLiteral("explorer-icons"), [] { return Safe().ShownIn(TViewStyle::Icons); }},
      {QStringLiteral("explorer-list"), [] { return Safe().ShownIn(TViewStyle::List); }},
      {QStringLiteral("explorer-tiles"), [] { return Safe().ShownIn(TViewStyle::Tiles); }},
      {QStringLiteral("explorer-details"), [] { return Safe().ShownIn(TViewStyle::Details); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return RunScreensProgram(argc, argv, {Screens, [] { return Safe().Explorer(); }, [] { safe.reset(); }});
}
