#pragma once
class QWidget;

// Moves a top-level window to the middle of the screen it is shown on.
void CentreOnScreen(QWidget* window);
