#pragma once
// The serious-problem box of an integrity failure, in one place for every layer that meets one:
// a warning with OK and Help (kIntegrityHelpContext) that names the failure and tells the user
// how to save the data.
#include <QString>

#include "ui/core/dialog_kinds.h"
#include "ui/core/help_contexts.h"

inline constexpr DialogType kSeriousProblemType = DialogType::Warning;
inline constexpr DialogButtons kSeriousProblemButtons = DialogButton::OK | DialogButton::Help;

// The box's text in the current language, naming the failure as the engine raised it.
QString SeriousProblemText(const QString& failure);
