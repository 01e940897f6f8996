// The foundation's windows show their texts whole, in English and German, at the default font
// and at 13 points: the step window (also with a caption of two lines) and the language dialog.
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/set_lang.h"
#include "ui/step_window.h"
#include "ui/support/window_test.h"

namespace {

// Both tests run once per entry of kFitCases, and the fixture makes sure no step window outlives
// its test.
class TextFitTest : public WindowTest {
 protected:
  // A failed ASSERT leaves the test body before its own CloseStepWindow, so the window is closed
  // here as well. After a passing test this call finds no step window open and has to be harmless
  // then.
  void TearDown() override {
    CloseStepWindow();
    WindowTest::TearDown();
  }

  // The window is looked up by object name among the top-level widgets; the visibility check
  // passes over one that is hidden but not yet deleted.
  static QWidget* StepWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String("StepWindow") && widget->isVisible()) return widget;
    }
    return nullptr;
  }
};

TEST_F(TextFitTest, StepWindowHasRoomForEveryCaptionAndItsTitle) {
  const QString title = QStringLiteral("Der sichere Speicher wird geschlossen und alle Änderungen werden gesichert");
  const QStringList captions = {QStringLiteral("Ausstehende Protokolleinträge schreiben"),
                                QStringLiteral("Dateisystem leeren"),
                                QStringLiteral("Sicheren Speicher schließen und\ndas Gerät zum Entfernen freigeben")};
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    ShowStepWindow(title, captions);
    QWidget* window = StepWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextFitProblems(window).join(u'\n').toStdString(), "") << scope.Name().toStdString();
    // The title is not a control inside the window, so its width is measured here with the
    // window's font.
    EXPECT_GE(window->width(), window->fontMetrics().horizontalAdvance(title)) << scope.Name().toStdString();
    // Steps never overlap: each label starts below the one before it.
    const QList<QLabel*> labels = {window->findChild<QLabel*>(QStringLiteral("lbStep0")),
                                   window->findChild<QLabel*>(QStringLiteral("lbStep1")),
                                   window->findChild<QLabel*>(QStringLiteral("lbStep2"))};
    // y() and geometry() are both relative to the parent, so the comparison holds only while the
    // labels share one.
    for (int i = 1; i < labels.size(); ++i) {
      EXPECT_GE(labels[i]->y(), labels[i - 1]->geometry().bottom()) << scope.Name().toStdString();
    }
    CloseStepWindow();
  }
}

TEST_F(TextFitTest, LanguageDialogShowsItsTextsWhole) {
  for (const FitCase& fitCase : kFitCases) {
    // Declared before the dialog, so the dialog is destroyed first, while the case's language and
    // font still apply.
    FitCaseScope scope(fitCase);
    TfmSetLang dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(TextFitProblems(&dialog).join(u'\n').toStdString(), "") << scope.Name().toStdString();
  }
}

}  // namespace
