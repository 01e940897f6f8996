/*
 * Checks the window that lists the steps of a running operation, driven through three free
 * functions: ShowStepWindow opens it, NextStep moves the mark on and CloseStepWindow removes it.
 * The tests get no window from these calls, so the fixture finds it among the top-level widgets by
 * object name, and its labels and pictures by numbered child names. A mark is recognised by
 * comparing a picture's pixels with StepMarkImage, whose own pixels the last test checks. The
 * window outlives the call that shows it, so the fixture closes it after each test.
 */
#include "ui/step_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWindow>

#include "ui/step_marks.h"
#include "ui/support/window_test.h"

namespace {

class StepWindowTest : public WindowTest {
 protected:
  // Runs after a failed ASSERT too, so a test that stops half way leaves no window for the next
  // one to find.
  void TearDown() override {
    CloseStepWindow();
    WindowTest::TearDown();
  }

  // Hidden top-level widgets are listed too, so an empty result means the window is destroyed, not
  // merely hidden.
  static QList<QWidget*> StepWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String("StepWindow")) {
        windows << widget;
      }
    }
    return windows;
  }

  // Null for no window and for several, so asserting that it is not null also proves there is
  // exactly one.
  static QWidget* TheStepWindow() {
    const QList<QWidget*> windows = StepWindows();
    return windows.size() == 1 ? windows[0] : nullptr;
  }

  // Steps count from 0. The result is null for a step the window was not given, so ask only for
  // steps it has.
  static QLabel* Label(QWidget* window, int step) {
    return window->findChild<QLabel*>(QStringLiteral("lbStep%1").arg(step));
  }

  static QLabel* Picture(QWidget* window, int step) {
    return window->findChild<QLabel*>(QStringLiteral("imgStep%1").arg(step));
  }

  // The mark the step's picture shows, drawn on the window's background, or nothing.
  static std::optional<StepMark> MarkOf(QWidget* window, int step) {
    // QImage treats images of different formats as unequal, hence the fixed format. A picture
    // without a pixmap gives a null image, which matches neither mark.
    const QImage shown = Picture(window, step)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = window->palette().color(QPalette::Window);
    for (StepMark mark : {StepMark::Done, StepMark::Current}) {
      if (shown == StepMarkImage(mark, background)) {
        return mark;
      }
    }
    return std::nullopt;
  }

  static QColor TextColour(QWidget* window, int step) {
    return Label(window, step)->palette().color(QPalette::WindowText);
  }
};

const QStringList kThreeSteps = {"Creating key file", "Formatting the safe... This may take some time.", "Done"};

TEST_F(StepWindowTest, ShowsTheStepsWithTheFirstOneCurrent) {
  ShowStepWindow(QStringLiteral("Configuring Device..."), kThreeSteps);
  QWidget* window = TheStepWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // The test runs no event loop of its own before this, so ShowStepWindow itself must wait until
  // the window is on the screen.
  EXPECT_TRUE(window->windowHandle()->isExposed());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Configuring Device..."));
  // Three rows of 20 pixels and 16 more for the space above and below: 3 * 20 + 16 = 76.
  EXPECT_EQ(window->height(), 76);
  int widest = 0;
  for (int step = 0; step < 3; ++step) {
    QLabel* label = Label(window, step);
    EXPECT_EQ(label->text(), kThreeSteps[step]);
    EXPECT_EQ(label->pos(), QPoint(48, step * 20 + 8));
    EXPECT_EQ(Picture(window, step)->geometry(), QRect(16, step * 20 + 8, 15, 12));
    widest = std::max(widest, label->width());
  }
  // Captions start at x = 48 and 16 pixels stay free on the right. The widest label is measured
  // because its width depends on the font.
  EXPECT_EQ(window->width(), 48 + widest + 16);
  EXPECT_GE(Label(window, 1)->width(), Label(window, 1)->sizeHint().width());

  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  // Window types share bits: a splash screen has all those of a tool window as well. The type is
  // therefore masked out and compared whole.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));

  EXPECT_EQ(MarkOf(window, 0), StepMark::Current);
  EXPECT_EQ(MarkOf(window, 1), std::nullopt);
  // The first step is current without any NextStep and keeps the ordinary text colour; steps
  // reached by NextStep turn blue, as the next test shows.
  EXPECT_EQ(TextColour(window, 0), window->palette().color(QPalette::WindowText));
}

TEST_F(StepWindowTest, MarksFinishedStepsAndKeepsTheArrowOnTheLast) {
  ShowStepWindow(QStringLiteral("Closing"), kThreeSteps);
  NextStep();
  NextStep();
  QWidget* window = TheStepWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MarkOf(window, 0), StepMark::Done);
  EXPECT_EQ(MarkOf(window, 1), StepMark::Done);
  EXPECT_EQ(MarkOf(window, 2), StepMark::Current);
  EXPECT_EQ(TextColour(window, 0), QColor(Qt::black));
  EXPECT_EQ(TextColour(window, 1), QColor(Qt::black));
  EXPECT_EQ(TextColour(window, 2), QColor(Qt::blue));

  // One call more than there are steps to move to: the last step stays current and is not marked
  // as done.
  NextStep();
  EXPECT_EQ(MarkOf(window, 1), StepMark::Done);
  EXPECT_EQ(MarkOf(window, 2), StepMark::Current);
  EXPECT_EQ(TextColour(window, 2), QColor(Qt::blue));
}

TEST_F(StepWindowTest, OneStepKeepsItsArrowUntilClosed) {
  ShowStepWindow(QStringLiteral("Flushing"), {QStringLiteral("Flushing secure buffers...")});
  NextStep();
  QWidget* window = TheStepWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->height(), 36);
  EXPECT_EQ(MarkOf(window, 0), StepMark::Current);
  CloseStepWindow();
  // The window must be gone when CloseStepWindow returns; a deletion still waiting for the event
  // loop would be found here.
  EXPECT_TRUE(StepWindows().isEmpty());
}

TEST_F(StepWindowTest, RefusesMoreThanTwelveStepsWithAMessage) {
  QStringList captions;
  // Thirteen captions, one above the limit; removing the last one below gives the largest list
  // accepted.
  for (int i = 0; i < 13; ++i) {
    captions << QStringLiteral("Step %1").arg(i);
  }
  // Queued first, because the box is asked inside ShowStepWindow and a box without a queued answer
  // fails the test.
  answerer.Answer({DialogButton::OK});
  ShowStepWindow(QStringLiteral("Too long"), captions);
  EXPECT_TRUE(StepWindows().isEmpty());
  EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("The step list holds too many items!")});

  captions.removeLast();
  ShowStepWindow(QStringLiteral("Twelve"), captions);
  ASSERT_NE(TheStepWindow(), nullptr);
  EXPECT_EQ(TheStepWindow()->height(), 12 * 20 + 16);
}

TEST_F(StepWindowTest, ShowsNothingWithoutSteps) {
  // No answer is queued, so this also proves that an empty list brings up no message box.
  ShowStepWindow(QStringLiteral("Empty"), {});
  EXPECT_TRUE(StepWindows().isEmpty());
  NextStep();
}

TEST_F(StepWindowTest, CallsInAnyOrderNeitherFreeTwiceNorLeaveAWindowBehind) {
  CloseStepWindow();
  NextStep();
  ShowStepWindow(QStringLiteral("First"), kThreeSteps);
  // A QPointer turns null when its widget is destroyed, so the check after the second
  // ShowStepWindow never touches a dead window.
  QPointer<QWidget> first = TheStepWindow();
  ShowStepWindow(QStringLiteral("Second"), {QStringLiteral("One"), QStringLiteral("Two")});
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(TheStepWindow(), nullptr);
  EXPECT_EQ(TheStepWindow()->windowTitle(), QStringLiteral("Second"));
  NextStep();
  // One NextStep leads to step 1, so the second window counts from its own start and not from
  // where the first one stood.
  EXPECT_EQ(MarkOf(TheStepWindow(), 1), StepMark::Current);

  CloseStepWindow();
  CloseStepWindow();
  NextStep();
  EXPECT_TRUE(StepWindows().isEmpty());
}

TEST(StepMarks, DrawThePatternsInTheirColours) {
  // Differs from each colour expected of the marks, so a pixel left unpainted cannot pass for a
  // painted one.
  const QColor background(212, 208, 200);
  struct {
    StepMark mark;
    int x, y;
    QColor colour;
  } pixels[] = {
      {StepMark::Done, 12, 0, QColor(0, 0, 255)},
      {StepMark::Done, 13, 0, QColor(0, 0, 128)},
      {StepMark::Done, 14, 0, background},
      {StepMark::Done, 0, 7, QColor(128, 128, 128)},
      {StepMark::Done, 4, 11, QColor(128, 128, 128)},
      {StepMark::Done, 0, 0, background},
      {StepMark::Current, 8, 0, QColor(0, 0, 0)},
      {StepMark::Current, 9, 4, QColor(255, 255, 0)},
      {StepMark::Current, 14, 5, QColor(0, 0, 0)},
      {StepMark::Current, 14, 4, background},
      {StepMark::Current, 0, 3, QColor(0, 0, 0)},
      {StepMark::Current, 9, 11, QColor(0, 0, 0)},
  };
  for (const auto& p : pixels) {
    const QImage image = StepMarkImage(p.mark, background);
    // Stops the test on a wrong size, since the pixels read next reach the last column, 14, and
    // the last row, 11.
    ASSERT_EQ(image.size(), QSize(15, 12));
    EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

}  // namespace
