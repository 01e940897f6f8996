/*
 * Checks that CentreOnScreen puts a window in the middle of the primary screen's available area,
 * or at its top-left corner when the window is larger than that area.
 */
#include "ui/widgets/centre_on_screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/support/window_test.h"

namespace {

using CentreOnScreenTest = WindowTest;

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST_F(CentreOnScreenTest, PutsAWindowInTheMiddleOfTheScreen) {
  for (const bool withParent : {false, true}) {
    SCOPED_TRACE(withParent ? "child window" : "window of its own");
    QWidget parent;
    // The small parent sits in the screen's corner, so centring on the parent instead of the
    // screen would miss clearly.
    parent.setGeometry(Available().left(), Available().top(), 120, 80);
    QWidget window(withParent ? &parent : nullptr, withParent ? Qt::Window : Qt::WindowFlags());
    window.resize(301, 151);
    CentreOnScreen(&window);
    const QPoint offCentre = window.frameGeometry().center() - Available().center();
    // Centres are whole pixels, so rounding may cost one pixel on each axis, 2 in all.
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
  }
}

TEST_F(CentreOnScreenTest, KeepsTheTopLeftCornerOfAnOversizedWindowOnTheScreen) {
  QWidget window;
  // Plain centring would start this window about 200 pixels left of the area and 150 above it.
  window.resize(Available().width() + 400, Available().height() + 300);
  CentreOnScreen(&window);
  EXPECT_EQ(window.frameGeometry().topLeft(), Available().topLeft());
}

}  // namespace
