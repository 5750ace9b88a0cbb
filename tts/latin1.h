// Character classes of the front end, on cp1252 bytes (letter case and digits
// are text/chars.h's).
#pragma once

#include <string>
#include <string_view>

#include "text/chars.h"

namespace tts {

inline unsigned char byteOf(char c) {
    return static_cast<unsigned char>(c);
}

// Letters of the texts read: A-Z, a-z and the accented letters of Portuguese
// (with Ñ, Ì, Ü, their lower-case forms).
bool isTextLetter(char c);
// Consonant letters: B-Z without vowels, both cases, plus Ç and Ñ.
bool isConsonantLetter(char c);
using text::isDigit;
// Vowels of the rules: AEIOU and their accented forms, both cases.
bool isRuleVowel(char c);

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string trimBlanks(std::string_view text);

}  // namespace tts
