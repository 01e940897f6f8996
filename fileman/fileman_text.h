#pragma once
// The file manager's own texts in the user's language, from the program's "default" catalogue.
// Engine messages are never passed through here: they are shown as the engine raised them.
#include <QString>
#include <initializer_list>

// The translation of a message id, or the id itself when the catalogue has none.
QString TranslateFileManText(const char* msgid);

// Replaces each "%s" and "%d" of the format, left to right, by the next argument. Placeholders
// beyond the arguments stay as written; arguments beyond the placeholders are ignored.
QString FillPlaceholders(const QString& format, std::initializer_list<QString> args);
