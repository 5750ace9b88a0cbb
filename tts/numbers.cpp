#include "tts/numbers.h"

#include "tts/latin1.h"

namespace tts {

namespace {

const char* const kUnits[] = {"zero",  "um",   "dois", "tr\xeas", "quatro",
                              "cinco", "seis", "sete", "oito",    "nove"};
const char* const kTeens[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                              "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kTens[] = {"",         "",        "vinte",   "trinta", "quarenta", "cinq\374enta",
                             "sessenta", "setenta", "oitenta", "noventa"};
const char* const kHundreds[] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
const char* const kScaleOne[] = {"trilh\xe3o ", "bilh\xe3o ", "milh\xe3o ", "mil "};
const char* const kScaleMany[] = {
    "trilh\xf5"
    "es ",
    "bilh\xf5"
    "es ",
    "milh\xf5"
    "es ",
    "mil "};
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
                                    "octag\xe9simo",
                                    "nonag\xe9simo"};
const char* const kOrdinalHundreds[] = {"",
                                        "cent\xe9simo",
                                        "ducent\xe9simo",
                                        "tricent\xe9simo",
                                        "quadrigent\xe9simo",
                                        "quingent\xe9simo",
                                        "seiscent\xe9simo",
                                        "septigent\xe9simo",
                                        "octigent\xe9simo",
                                        "nongent\xe9simo"};
const char* const kOrdinalThousand = "mil\xe9simo";
constexpr uint64_t kLimit = 1000000000000000ULL;  // the first value of 16 digits
constexpr char kMasculineOrdinal = '\xba';
constexpr char kFeminineOrdinal = '\xaa';

std::string groupWords(int group) {
    if (group == 0) return {};
    if (group == 100) return "cem";
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    std::string words;
    if (h != 0) {
        words = kHundreds[h];
        if (t == 0 && u == 0) return words;
        words += " e ";
    }
    if (t == 1) return words + kTeens[u];
    if (t != 0) {
        words += kTens[t];
        if (u == 0) return words;
        words += " e ";
    }
    if (u != 0) words += kUnits[u];
    return words;
}

bool at(std::string_view text, size_t pos, std::string_view what) {
    return text.substr(pos, what.size()) == what;
}

}  // namespace

std::string cardinalWords(uint64_t value) {
    if (value == 0) return "zero";
    int groups[5];
    for (int i = 4; i >= 0; --i) {
        groups[i] = static_cast<int>(value % 1000);
        value /= 1000;
    }
    std::string texts[5];
    for (int i = 0; i < 5; ++i) {
        texts[i] = groupWords(groups[i]);
        if (i < 4 && !texts[i].empty())
            texts[i] += std::string(" ") + (groups[i] == 1 ? kScaleOne[i] : kScaleMany[i]);
    }
    int last = -1;
    for (int i = 0; i < 5; ++i)
        if (!texts[i].empty()) last = i;
    std::string result;
    for (int i = 0; i < 5; ++i) {
        if (i == last && !result.empty()) result += "e ";
        result += texts[i];
    }
    // "um mil" is said "mil", but "um milhão" keeps its "um".
    if (result.starts_with("um mil") && !result.starts_with("um milh")) result.erase(0, 3);
    return result;
}

std::string ordinalWords(uint64_t value, bool feminine) {
    if (value >= 2000) return cardinalWords(value);
    if (value == 0) return "zero";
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

std::string readNumber(std::string_view text, size_t& pos) {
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
                                      : std::string(" ") + kUnits[text[pos] - '0'];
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
            if (next >= kLimit) break;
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
    if (pos >= text.size() || text[pos] == ' ') return zeros + cardinalWords(value);
    if (text[pos] == kMasculineOrdinal || text[pos] == kFeminineOrdinal) {
        const bool feminine = text[pos] == kFeminineOrdinal;
        ++pos;
        return ordinalWords(value, feminine);
    }
    for (const bool feminine : {false, true}) {
        const char letter = feminine ? 'a' : 'o';
        if (at(text, pos, std::string{letter, '.'})) {
            pos += 2;
            return ordinalWords(value, feminine);
        }
        if (at(text, pos, std::string{letter, 's', '.'})) {
            pos += 3;
            return ordinalWords(value, feminine) + "s";
        }
    }
    return zeros + cardinalWords(value);
}

}  // namespace tts
