// Character classes and case mapping of the front end, on cp1252 bytes.
#pragma once

#include <string>
#include <string_view>

namespace tts {

inline unsigned char byteOf(char c) {
    return static_cast<unsigned char>(c);
}

// Upper and lower case of Latin-1 letters (accented ones included).
char upperLatin1(char c);
char lowerLatin1(char c);
std::string upperLatin1(std::string_view text);
std::string lowerLatin1(std::string_view text);

// Letters of the texts read: A-Z, a-z and the accented letters of Portuguese
// (with Ñ, Ì, Ü, their lower-case forms).
bool isTextLetter(char c);
// Consonant letters: B-Z without vowels, both cases, plus Ç and Ñ.
bool isConsonantLetter(char c);
bool isDigit(char c);
// Vowels of the rules: AEIOU and their accented forms, both cases.
bool isRuleVowel(char c);

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string trimBlanks(std::string_view text);

}  // namespace tts
