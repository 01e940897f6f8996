/*
 * Centres the window by its frame, and leaves it where it is when no screen is known.
 */
#include "ui/widgets/centre_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void CentreOnScreen(QWidget* window) {
  const QWidget* parent = window->parentWidget();
  const QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    return;
  }
  const QRect available = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(available.center());
  // A frame 1200 wide in an area from 0 to 1000 would start at -100; this moves it to 0.
  frame.moveLeft(std::max(frame.left(), available.left()));
  frame.moveTop(std::max(frame.top(), available.top()));
  window->move(frame.topLeft());
}
