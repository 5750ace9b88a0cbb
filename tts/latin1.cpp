/*
 * Sorts single cp1252 bytes into letters, consonants and vowels by folding them to upper case and
 * looking them up in short sets, and trims blanks off text.
 */
#include "tts/latin1.h"

#include <cstring>

namespace tts {

namespace {

// Accented letters the front end reads, upper-case forms (lower case is 32 above).
constexpr char kAccentedUpper[] =
    "\xc0\xc1\xc2\xc3\xc7\xc9\xca\xcc\xcd\xd1\xd3\xd4\xd5\xd9\xda\xdc";
constexpr char kAccentedVowelsUpper[] = "\xc0\xc1\xc2\xc3\xc9\xca\xcc\xcd\xd3\xd4\xd5\xd9\xda\xdc";

bool inSet(const char* set, char c) {
    // strchr also finds the closing zero of the set, so a zero byte has to be turned away first.
    return c != 0 && std::strchr(set, c) != nullptr;
}

}  // namespace

bool isTextLetter(char c) {
    if (text::isAsciiLetter(byteOf(c))) return true;
    return byteOf(c) >= 0xc0 && inSet(kAccentedUpper, text::upperCp1252(c));
}

bool isConsonantLetter(char c) {
    const char u = text::upperCp1252(c);
    // A lies outside the range already, so the set holds the other four vowels; Y counts as a
    // consonant.
    if (u >= 'B' && u <= 'Z') return !inSet("EIOU", u);
    return u == '\xc7' || u == '\xd1';
}

bool isRuleVowel(char c) {
    const char u = text::upperCp1252(c);
    return inSet("AEIOU", u) || inSet(kAccentedVowelsUpper, u);
}

std::string trimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace tts
