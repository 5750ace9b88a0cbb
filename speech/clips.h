// Recorded clips: message clips of the program's sound folder, the family's
// "_" clips of the letters folder, and one clip per character code.
#pragma once

#include <string>

namespace speech {

// Plays folder + key + ".wav" (letters folder for keys starting with "_").
void playClip(const std::string& key);
bool clipExists(const std::string& key);
// Speaks one character from its clip "_<code>.wav"; codes 1-11 and 13-31 are silent.
void speakChar(uint8_t c);
void spellText(const std::string& text);

}  // namespace speech
