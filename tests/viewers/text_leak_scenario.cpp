// The work of the no-leak test, run under strace by it: a rich and a plain document holding
// the marker given as the first argument are opened from a real safe, edited, saved, shown in
// the print preview and printed to a stand-in print command (argument two). Exits 0 when every
// step worked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <QToolButton>

#include "ui/support/modal_driver.h"
#include "viewers/preview/preview.h"
#include "viewers/preview/print_job.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

QString marker;

class LeakScenario : public ViewerTesting::ViewerSafeTest {};

void AcceptNextPrintDialog() {
  WhenModalShown<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
}

TEST_F(LeakScenario, EditSavePreviewAndPrint) {
  PutDocument(QStringLiteral("/leak.rtf"), "{\\rtf1\\ansi " + marker.toLatin1() + " rich\\par}");
  PutDocument(QStringLiteral("/leak.txt"), marker.toLatin1() + " plain\r\n");
  for (const QString& path : {QStringLiteral("/leak.rtf"), QStringLiteral("/leak.txt")}) {
    auto editor = OpenEditor(path);
    editor->show();
    ViewerTesting::TypeAtEnd(*editor, QStringLiteral(" ") + marker + QStringLiteral(" added"));
    editor->acSave->trigger();
    EXPECT_FALSE(editor->Modified());
    WhenModalShown<TfmPreview>([](TfmPreview& preview) {
      preview.Preview->grab();
      AcceptNextPrintDialog();
      preview.tbPrint->click();
      preview.close();
    });
    editor->acPrintPreview->trigger();
    AcceptNextPrintDialog();
    editor->acPrint->trigger();
    EXPECT_TRUE(SafeBytes(path).contains(" added"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) return 2;
  marker = QString::fromLatin1(argv[1]);
  SetPrintCommand(QString::fromLocal8Bit(argv[2]));
  return RUN_ALL_TESTS();
}
