// Text normalisation of the front end (uttsPreproc): numbers become words,
// signs their names, words of consonants only are spelled, abbreviations
// followed by a full stop are expanded. Input and output are cp1252.
#pragma once

#include <string>
#include <string_view>

namespace tts {

std::string normalizeText(std::string_view text);
// The spoken name of a character; "" for characters without one.
std::string characterName(char c);
// The word at `pos` (letters, with hyphens inside), `pos` moved past it;
// spelled when it has consonants only and is not a listed abbreviation.
std::string readWord(std::string_view text, size_t& pos);

}  // namespace tts
