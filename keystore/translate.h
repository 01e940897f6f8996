#pragma once
// The key store's messages in the user's language, from the program's "default" catalogue.
#include "platform/wide_string.h"

WideString TranslateKeyStoreText(const char* text);
