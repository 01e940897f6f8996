#pragma once
// The step window: a small always-on-top window listing the phases of work that takes a while
// and cannot be cancelled, with an arrow at the current phase and a check mark at each finished
// one. One exists at a time. The calls run between the caller's blocking calls on the
// user-interface thread, so each paints the window before it returns.
#include <QString>
#include <QStringList>

inline constexpr int kMaxSteps = 12;

// Shows the window with its first step current. Nothing happens without captions; more than
// kMaxSteps show a message instead. A window still open is closed first.
void ShowStepWindow(const QString& title, const QStringList& captions);

// Marks the current step done and the next one current; the last step keeps its arrow.
void NextStep();

// Removes the window; does nothing when none is open.
void CloseStepWindow();
