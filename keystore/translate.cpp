#include "keystore/translate.h"

#include <libintl.h>

WideString TranslateKeyStoreText(const char* text) { return Platform::FromUtf8(dgettext("default", text)); }
