#pragma once
// The two marks of the step window, 15 by 12 pixels: a check mark for a finished step and an
// arrow for the current one, drawn on the window's background colour.
#include <QColor>
#include <QImage>

enum class StepMark { Done, Current };

inline constexpr int kStepMarkWidth = 15;
inline constexpr int kStepMarkHeight = 12;

QImage StepMarkImage(StepMark mark, const QColor& background);
