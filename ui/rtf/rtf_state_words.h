#pragma once
// The control words that change a group's character and paragraph state, and the list
// description of an older-form {\*\pn ...} group.
#include "ui/rtf/rtf_control_words.h"
#include "ui/rtf/rtf_state.h"
#include "ui/rtf/rtf_tokenizer.h"

namespace Rtf {

// Words of other kinds leave the state as it is.
void ApplyCharacterWord(CharacterState& character, Word word, const Token& token);
void ApplyParagraphWord(ParagraphState& paragraph, Word word, const Token& token);
// False for a word that is no list word.
bool ApplyLegacyListWord(LegacyList& list, Word word, int value);

}  // namespace Rtf
