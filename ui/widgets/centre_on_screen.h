#pragma once
// Places a top-level window in the middle of the available area (the screen less its panels) of
// the screen its parent is on, or of the primary screen when it has no parent. A window larger
// than that area keeps its top-left corner inside it, so its title bar can still be reached.
// Call it when the window's size is known, from its showEvent for instance.
class QWidget;

void CentreOnScreen(QWidget* window);
