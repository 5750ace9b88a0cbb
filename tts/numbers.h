// Number reading of the front end (uttsNumeros): cardinals up to 15 digits with
// "." as thousands separator, ordinals (º ª o. a. os. as.), leading zeros, and
// runs with dashes read digit by digit. Words are cp1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tts {

// Reads the number starting at `pos` (a digit), moves `pos` past what it used
// and returns the words; a cardinal agrees with a feminine noun when
// `feminine` ("duas", "duzentas").
std::string readNumber(std::string_view text, size_t& pos, bool feminine = false);
std::string cardinalWords(uint64_t value, bool feminine = false);
std::string ordinalWords(uint64_t value, bool feminine);

}  // namespace tts
