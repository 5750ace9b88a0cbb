#include "tts/normalize.h"

#include <cstring>

#include "tts/latin1.h"
#include "tts/numbers.h"
#include "tts/word_lists.h"

namespace tts {

namespace {

const char* const kLetterNames[26] = {"a",
                                      "b\xea",
                                      " s\xea",
                                      " d\xea",
                                      "\xe9",
                                      "\xe9"
                                      "fe",
                                      "j\xea",
                                      "ag\xe1",
                                      "i",
                                      "j\xf3ta",
                                      "c\xe1",
                                      "\xe9le",
                                      "\xea"
                                      "me",
                                      "\xea"
                                      "ne",
                                      "\xf3",
                                      "p\xea",
                                      "qu\xea",
                                      "\xe9rre",
                                      "\xe9sse",
                                      "t\xea",
                                      "u",
                                      "v\xea",
                                      "d\xe1"
                                      "bliu",
                                      "xis",
                                      "\xedpsilon",
                                      "z\xea"};

// Codes 32 to 64.
const char* const kSignNames[33] = {"espa\xe7o",
                                    "exclama\xe7\xe3o",
                                    "aspas",
                                    "sustenido",
                                    "cifr\xe3o",
                                    "porcento",
                                    "\xe9 comercial",
                                    "ap\xf3strofo",
                                    "abre par\xeanteses",
                                    "fecha par\xeanteses",
                                    "asterisco",
                                    "mais",
                                    "v\xedrgula",
                                    "tra\xe7o",
                                    "ponto",
                                    "barra",
                                    "z\xe9ro",
                                    "um",
                                    "dois",
                                    "tr\xeas",
                                    "quatro",
                                    "cinco",
                                    "seis",
                                    "s\xe9te",
                                    "oito",
                                    "n\xf3ve",
                                    "dois pontos",
                                    "ponto e v\xedrgula",
                                    "menor que",
                                    "igual",
                                    "maior que",
                                    "interroga\xe7\xe3o",
                                    "arr\364ba"};

// Codes 91 to 96.
const char* const kBracketNames[6] = {"abre colchete", "raiz",       "fecha colchete",
                                      "circunflexo",   "sublinhado", "crase"};
// Codes 123 to 126.
const char* const kBraceNames[4] = {"abre chave", "barra vertical", "fecha chave", "til"};

// Codes 161 to 191.
const char* const kLatinSignNames[31] = {"exclama\xe7\xe3o reversa",
                                         "centavos de d\xf3lar",
                                         "libras",
                                         "s\xedmbolo de moeda",
                                         "iene",
                                         "barra interrompida",
                                         "par\xe1grafo",
                                         "trema",
                                         "copyright",
                                         "ordinal feminino",
                                         "Aspas esquerdas",
                                         "nega\xe7\xe3o",
                                         "h\xed"
                                         "fen",
                                         "Marca registrada",
                                         "m\xe1"
                                         "cron",
                                         "grau",
                                         "mais ou menos",
                                         "elevado ao quadrado",
                                         "elevado ao cubo",
                                         "acento agudo",
                                         "mi",
                                         "pi",
                                         "ponto no meio",
                                         "cedilha",
                                         "expoente um",
                                         "ordinal masculino",
                                         "aspas direitas",
                                         "um quarto",
                                         "um meio",
                                         "tr\xeas quartos",
                                         "interroga\xe7\xe3o reversa"};

// Codes 192 to 220; 224 to 252 take the name 32 below.
const char* const kAccentedNames[29] = {
    "A grave",          "A agudo",        "A circunflexo", "A com til",  "A com trema",
    "A bola",           "A \xc9",         "C\xea cedilha", "\xc9 grave", "\xc9 agudo",
    "\xc9 circunflexo", "\xc9 com trema", "I grave",       "I agudo",    "I circunflexo",
    "I com trema",      "D\xea cortado",  "N com til",     "\xd3 grave", "\xd3 agudo",
    "\xd3 circunflexo", "\xd3 com til",   "\xd3 tremado",  "vezes",      "\xd3 cortado",
    "U grave",          "U agudo",        "U circunflexo", "U com trema"};

bool isKeptMark(char c) {
    return c != 0 && std::strchr(" !(),.:;?", c) != nullptr;
}

}  // namespace

std::string characterName(char c) {
    int code = byteOf(c);
    if (code >= 'a' && code <= 'z') code -= 32;
    if (code >= 'A' && code <= 'Z') return kLetterNames[code - 'A'];
    if (code >= 32 && code <= 64) return kSignNames[code - 32];
    if (code >= 91 && code <= 96) return kBracketNames[code - 91];
    if (code >= 123 && code <= 126) return kBraceNames[code - 123];
    if (code >= 161 && code <= 191) return kLatinSignNames[code - 161];
    if (code >= 224 && code <= 252) code -= 32;
    if (code >= 192 && code <= 220) return kAccentedNames[code - 192];
    return {};
}

std::string readWord(std::string_view text, size_t& pos) {
    const size_t start = pos;
    bool consonantsOnly = true;
    while (pos < text.size() && isTextLetter(text[pos])) {
        consonantsOnly = consonantsOnly && isConsonantLetter(text[pos]);
        ++pos;
        if (pos < text.size() && text[pos] == '-') ++pos;
    }
    const std::string_view word = text.substr(start, pos - start);
    const bool abbreviated =
        pos < text.size() && text[pos] == '.' && !findAbbreviation(word).empty();
    if (!consonantsOnly || abbreviated) return std::string(word);
    std::string spelled;
    for (char c : word) spelled += " " + characterName(c);
    return spelled;
}

std::string normalizeText(std::string_view input) {
    std::string single;
    if (input.size() == 1) single = characterName(input[0]);
    const std::string_view text = input.size() == 1 ? std::string_view(single) : input;
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        const bool hasNext = p + 1 < text.size();
        if (c == '-' && p > 0 && text[p - 1] == ' ' && hasNext && text[p + 1] == ' ') {
            out += ',';
            ++p;
        } else if (c == '-' && hasNext && isDigit(text[p + 1])) {
            out += "menos ";
            ++p;
        } else if (isDigit(c)) {
            out += " " + readNumber(text, p) + " ";
            // Decimal parts: "3,14" and "1.5".
            while (p + 1 < text.size() && (text[p] == ',' || text[p] == '.') &&
                   isDigit(text[p + 1])) {
                out += text[p] == ',' ? "v\xedrgula " : "ponto ";
                ++p;
                out += readNumber(text, p) + " ";
            }
        } else if (isTextLetter(c)) {
            std::string word = readWord(text, p);
            const bool abbreviation = p + 1 < text.size() && text[p] == '.' && text[p + 1] == ' ';
            const std::string expansion = abbreviation ? findAbbreviation(word) : std::string();
            if (!expansion.empty()) {
                out += expansion;
                ++p;
            } else {
                out += word;
            }
        } else if (text.substr(p, 3) == "...") {
            out += "... ";
            p += 3;
        } else if (c == '.' && hasNext && text[p + 1] != ' ') {
            out += " ponto ";
            ++p;
        } else if (isKeptMark(c)) {
            out += c;
            ++p;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            ++p;
        } else {
            out += " " + characterName(c) + " ";
            ++p;
        }
    }
    return out;
}

}  // namespace tts
