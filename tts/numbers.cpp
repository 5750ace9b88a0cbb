#include "tts/numbers.h"

#include "text/number_words.h"
#include "tts/latin1.h"

namespace tts {

namespace {

// The front end's number words go through its rules, which read the u of
// "cinq\xfcenta" by its trema.
const text::NumberWordTable kWords = [] {
    text::NumberWordTable words = text::kPortugueseNumberWords;
    words.tens[5] = "cinq\374enta";
    return words;
}();
const char* const kOrdinalUnits[] = {"",       "primeiro", "segundo",   "terceiro", "quarto",
                                     "quinto", "sexto",    "s\xe9timo", "oitavo",   "nono"};
const char* const kOrdinalTens[] = {"",
                                    "d\351cimo",
                                    "vig\xe9simo",
                                    "trig\xe9simo",
                                    "quadrag\xe9simo",
                                    "quinquag\xe9simo",
                                    "sexag\xe9simo",
                                    "septuag\xe9simo",
                                    "octog\xe9simo",
                                    "nonag\xe9simo"};
const char* const kOrdinalHundreds[] = {"",
                                        "cent\xe9simo",
                                        "ducent\xe9simo",
                                        "tricent\xe9simo",
                                        "quadringent\xe9simo",
                                        "quingent\xe9simo",
                                        "seiscent\xe9simo",
                                        "septingent\xe9simo",
                                        "octingent\xe9simo",
                                        "nongent\xe9simo"};
const char* const kOrdinalThousand = "mil\xe9simo";
constexpr char kMasculineOrdinal = '\xba';
constexpr char kFeminineOrdinal = '\xaa';

// substr throws when `pos` lies beyond the end, so callers must check that first. A tail shorter
// than `what` just compares unequal.
bool at(std::string_view text, size_t pos, std::string_view what) {
    return text.substr(pos, what.size()) == what;
}

}  // namespace

std::string cardinalWords(uint64_t value, bool feminine) {
    return feminine ? text::numberWords(value, kWords, text::kPortugueseFeminineNumberWords)
                    : text::numberWords(value, kWords);
}

// From 2000 up the cardinal is used instead. Below that each nonzero digit gives its own word,
// without "e", and the feminine changes the last letter of every word: 23 gives "vigésima
// terceira".
std::string ordinalWords(uint64_t value, bool feminine) {
    if (value >= 2000) return cardinalWords(value);
    if (value == 0) return "zero";
    // The limit above keeps the first digit at 0 or 1, so a single word for the thousand is
    // enough.
    const int digits[4] = {static_cast<int>(value / 1000), static_cast<int>(value / 100 % 10),
                           static_cast<int>(value / 10 % 10), static_cast<int>(value % 10)};
    const char* words[4] = {digits[0] ? kOrdinalThousand : "", kOrdinalHundreds[digits[1]],
                            kOrdinalTens[digits[2]], kOrdinalUnits[digits[3]]};
    std::string result;
    for (const char* w : words) {
        std::string word = w;
        if (word.empty()) continue;
        if (feminine) word.back() = 'a';
        if (!result.empty()) result += ' ';
        result += word;
    }
    return result;
}

std::string readNumber(std::string_view text, size_t& pos, bool feminine) {
    size_t runEnd = pos;
    bool dashed = false;
    while (runEnd < text.size() && (isDigit(text[runEnd]) || text[runEnd] == '-')) {
        dashed = dashed || text[runEnd] == '-';
        ++runEnd;
    }
    if (dashed) {
        std::string words;
        for (; pos < runEnd; ++pos)
            words += text[pos] == '-' ? std::string(" tra\xe7o")
                                      : std::string(" ") + kWords.units[text[pos] - '0'];
        return words;
    }
    std::string zeros;
    while (pos + 1 < text.size() && text[pos] == '0' && isDigit(text[pos + 1])) {
        zeros += "zero ";
        ++pos;
    }
    uint64_t value = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (isDigit(c)) {
            const uint64_t next = value * 10 + static_cast<uint64_t>(c - '0');
            if (next >= text::kNumberWordsLimit) break;
            value = next;
            ++pos;
        } else if (c == '.' && pos + 3 < text.size() && isDigit(text[pos + 1]) &&
                   isDigit(text[pos + 2]) && isDigit(text[pos + 3]) &&
                   (pos + 4 >= text.size() || !isDigit(text[pos + 4]))) {
            ++pos;  // a thousands separator
        } else {
            break;
        }
    }
    if (pos >= text.size() || text[pos] == ' ') return zeros + cardinalWords(value, feminine);
    if (text[pos] == kMasculineOrdinal || text[pos] == kFeminineOrdinal) {
        const bool feminineSign = text[pos] == kFeminineOrdinal;
        ++pos;
        return ordinalWords(value, feminineSign);
    }
    for (const bool feminineEnding : {false, true}) {
        const char letter = feminineEnding ? 'a' : 'o';
        if (at(text, pos, std::string{letter, '.'})) {
            pos += 2;
            return ordinalWords(value, feminineEnding);
        }
        if (at(text, pos, std::string{letter, 's', '.'})) {
            pos += 3;
            return ordinalWords(value, feminineEnding) + "s";
        }
    }
    return zeros + cardinalWords(value, feminine);
}

}  // namespace tts
