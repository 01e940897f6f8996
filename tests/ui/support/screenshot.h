#pragma once
// The last step of every screens program: waits until the window is on the screen and has
// painted, grabs it and saves it as a PNG picture, then prints its size as WIDTHxHEIGHT for the
// smoke script to compare with the picture. Returns the program's exit code: 0 when saved, 1
// when the window was not shown, could not be grabbed or came out one flat colour.
#include <QString>

class QWidget;

int SaveScreenshot(QWidget* window, const QString& picture);
