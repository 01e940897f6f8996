#pragma once
// The key store's messages in the user's language. The key store has no Qt and no catalogue
// of its own: the layer that owns the program's translation installs its lookup here (the file
// manager does, when it is made), and until one is installed the messages stay as written.
#include "platform/wide_string.h"

// Answers the translation of a message id, or the id itself when there is none.
using KeyStoreTranslator = WideString (*)(const char* msgid);

// Installs the lookup every later message goes through; nullptr leaves messages as written.
void SetKeyStoreTranslator(KeyStoreTranslator translator);

WideString TranslateKeyStoreText(const char* msgid);

// Marks a message id where it is written, for the catalogues; it is translated where raised.
constexpr const char* KeyStoreText(const char* msgid) { return msgid; }
