#pragma once
// The one box for an integrity failure of the engine met by a file command: a warning with OK
// and Help (kIntegrityHelpContext) that names the failure and tells the user how to save the data.
#include "platform/wide_string.h"

class TFileMan;

void ShowSeriousProblemBox(TFileMan& owner, const WideString& message);
