// The words of a whole number in Portuguese, built in groups of three digits
// (trillions, billions, millions, thousands, units) from a caller's word
// table, so each voice keeps its own spelling (the built-in voice's clip
// names "tres", the front end's "cinq\xfcenta"). Within a group the table's
// joining word always stands; between groups only before the last one, and
// only when that group is below 100 or a round hundred, as Brazilians say it:
// 1001 "mil e um", 1100 "mil e cem", 2500 "dois mil e quinhentos", but 1234
// "mil duzentos e trinta e quatro" and 1200300 "um milh\xe3o duzentos mil e
// trezentos". A thousand is "mil" wherever it stands (1001000 "um milh\xe3o e
// mil"), a million "um milh\xe3o".
// Text is cp1252.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace text {

struct NumberWordTable {
    std::array<const char*, 10> units;     // 0-9
    std::array<const char*, 10> teens;     // 10-19
    std::array<const char*, 10> tens;      // 20-90 ([0] and [1] unused)
    std::array<const char*, 10> hundreds;  // 100-900 ([0] unused), "cento" for 1xx
    const char* hundredAlone;              // 100 as a whole group: "cem"
    std::array<const char*, 4> scaleOne;   // trillion, billion, million, thousand after 1
    std::array<const char*, 4> scaleMany;  // the same after any other group
    const char* join;                      // "e"
};

// The words as written; a caller copies them and changes what it spells
// otherwise.
inline constexpr NumberWordTable kPortugueseNumberWords = {
    {"zero", "um", "dois", "tr\xeas", "quatro", "cinco", "seis", "sete", "oito", "nove"},
    {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito",
     "dezenove"},
    {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
     "noventa"},
    {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos",
     "oitocentos", "novecentos"},
    "cem",
    {"trilh\xe3o", "bilh\xe3o", "milh\xe3o", "mil"},
    {"trilh\xf5"
     "es",
     "bilh\xf5"
     "es",
     "milh\xf5"
     "es",
     "mil"},
    "e"};

// The forms that agree with a feminine noun: "uma", "duas" and the hundreds
// from 200 on. Only the thousands and the units agree; "milh\xe3o" and the
// larger scales are nouns of their own ("duas mil casas", "dois milh\xf5es de
// casas").
struct FeminineNumberWords {
    const char* one;                       // "uma"
    const char* two;                       // "duas"
    std::array<const char*, 10> hundreds;  // 200-900 ([0] and [1] unused: cento, cem stay)
};

inline constexpr FeminineNumberWords kPortugueseFeminineNumberWords = {
    "uma",
    "duas",
    {"", "", "duzentas", "trezentas", "quatrocentas", "quinhentas", "seiscentas", "setecentas",
     "oitocentas", "novecentas"}};

// The first number without words: 10^15.
inline constexpr uint64_t kNumberWordsLimit = 1000000000000000ULL;

// The words of n, separated by blanks; a group with a scale word ends with a
// blank ("mil "). 0 is units[0]; from kNumberWordsLimit on, "".
std::string numberWords(uint64_t n, const NumberWordTable& table);
// The same words agreeing with a feminine noun: 2 "duas", 21000 "vinte e uma
// mil ", 2000000 "dois milh\xf5es ".
std::string numberWords(uint64_t n, const NumberWordTable& table,
                        const FeminineNumberWords& feminine);

}  // namespace text
