#pragma once
// Filling the placeholders of a translated format, the one way every layer does it.
#include <QString>
#include <initializer_list>

// Replaces each "%s" and "%d" of the format, left to right, by the next argument. Placeholders
// beyond the arguments stay as written; arguments beyond the placeholders are ignored, and an
// argument's own "%s" is never filled in turn.
QString FillPlaceholders(const QString& format, std::initializer_list<QString> args);
