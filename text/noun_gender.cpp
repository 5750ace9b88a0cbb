/*
 * Guesses from spelling whether a Portuguese noun is feminine, and whether the text after a number
 * starts with a feminine noun that fits it. feminineNounFollows cuts out the word and hands it to
 * isFeminineNoun, which tries the exceptions first, then typical endings, then the rule for -a.
 * Text and lists are cp1252 bytes, so an accented word in UTF-8 would not match. The lists are
 * constant and nothing is kept between calls.
 */
#include "text/noun_gender.h"

#include <algorithm>
#include <string>

#include "text/chars.h"

namespace text {

namespace {

// Each list is sorted in byte order and searched by bisection. A word in -a
// or -as is feminine unless it, or its singular, is in one of the first two.

// Masculine nouns in -a.
constexpr std::string_view kMasculineInA[] = {
    // The unit grama and its multiples are masculine ("quinhentos gramas").
    "aroma",      "atleta",  "carma",      "cinema", "clima",    "colega",  "cometa",
    "dia",        "dilema",  "diploma",    "drama",  "emblema",  "enigma",  "esquema",
    "estigma",    "grama",   "guarda",     "idioma", "lema",     "mapa",    "miligrama",
    "pijama",     "planeta", "poema",      "poeta",  "problema", "profeta", "programa",
    "quilograma", "sistema", "telefonema", "tema",   "teorema",  "trauma",
};
// Words in -a that are not nouns: a preposition, an adverb, a verb.
constexpr std::string_view kNotNounsInA[] = {
    "acaba",
    "agora",
    "ainda",
    "basta",
    "cada",
    "chega",
    "cima",
    "come\xe7"
    "a",
    "conta",
    "contra",
    "embora",
    "era",
    "esteja",
    "fala",
    "falta",
    "fica",
    "fora",
    "haja",
    "havia",
    "nada",
    "para",
    "passa",
    "pra",
    "resta",
    "seja",
    "sobra",
    "tenha",
    "termina",
    "tinha",
    "toca",
    "vira",
};
// Feminine nouns whose ending does not tell it.
constexpr std::string_view kFeminineOthers[] = {
    "an\xe1lise",
    "an\xe1lises",
    "arte",
    "artes",
    "ave",
    "aves",
    "base",
    "bases",
    "carne",
    "carnes",
    "chave",
    "chaves",
    "classe",
    "classes",
    "cor",
    "cores",
    "crise",
    "crises",
    "dor",
    "dores",
    "esp\xe9"
    "cie",
    "esp\xe9"
    "cies",
    "fase",
    "fases",
    "febre",
    "flor",
    "flores",
    "fome",
    "fonte",
    "fontes",
    "frase",
    "frases",
    "gente",
    "lei",
    "leis",
    "lente",
    "lentes",
    "luz",
    "luzes",
    "morte",
    "mortes",
    "mulher",
    "mulheres",
    "m\xe3o",
    "m\xe3os",
    "nave",
    "naves",
    "neve",
    "noite",
    "noites",
    "nuvem",
    "nuvens",
    "ordem",
    "ordens",
    "parte",
    "partes",
    "paz",
    "pele",
    "peles",
    "ponte",
    "pontes",
    "rede",
    "redes",
    "sede",
    "sedes",
    "sorte",
    "sortes",
    "superf\xed"
    "cie",
    "superf\xed"
    "cies",
    "s\xe9rie",
    "s\xe9ries",
    "tarde",
    "tardes",
    "tese",
    "teses",
    "torre",
    "torres",
    "vez",
    "vezes",
    "voz",
    "vozes",
    "\xe1rvore",
    "\xe1rvores",
};

// Bytes compare as unsigned, so accented letters sort after z: "s\xe9rie" belongs after
// "superf\xed" "cie". A word put in the wrong place can make the search miss it or others.
bool listed(const std::string_view* begin, const std::string_view* end, std::string_view word) {
    return std::binary_search(begin, end, word);
}

template <size_t N>
bool listed(const std::string_view (&list)[N], std::string_view word) {
    return listed(list, list + N, word);
}

bool endsWith(std::string_view word, std::string_view ending) {
    // The word must be longer than the ending, so "gem" alone does not count as a word in -gem.
    // This also keeps the subtraction from going below zero.
    return word.size() > ending.size() && word.substr(word.size() - ending.size()) == ending;
}

}  // namespace

bool isFeminineNoun(std::string_view original) {
    const std::string word = lowerCp1252(original);
    // "a", "as", "da", "na": articles and prepositions, never the noun.
    if (word.size() < 3) return false;
    // This comes before the rules on endings because words such as "flor" and "noite" would fall
    // through them all as not feminine.
    if (listed(kFeminineOthers, word)) return true;
    // The letter e is written \x65 after \xf5 because a plain e is a hex digit and would be read
    // as part of the escape. The lists split their literals for the same reason.
    for (std::string_view ending : {"\xe7\xe3o", "\xe7\xf5\x65s", "s\xe3o", "s\xf5\x65s", "dade",
                                    "dades", "gem", "gens", "tude", "tudes"})
        if (endsWith(word, ending)) return true;
    std::string_view singular = word;
    // Brings a plural back to the form the lists hold: "gramas" becomes "grama", is found among
    // the masculine nouns and gives false, while "casas" becomes "casa" and gives true.
    if (endsWith(singular, "as")) singular.remove_suffix(1);
    if (!endsWith(singular, "a")) return false;
    // Verbs in the past: "ficava", "estava".
    if (endsWith(singular, "ava")) return false;
    return !listed(kMasculineInA, singular) && !listed(kNotNounsInA, singular);
}

bool feminineNounFollows(std::string_view rest, bool one) {
    auto skipBlanks = [&rest](size_t from) {
        while (from < rest.size() && rest[from] == ' ') ++from;
        return from;
    };
    auto wordAt = [&rest](size_t from) {
        size_t end = from;
        while (end < rest.size() && isWordByte(static_cast<uint8_t>(rest[end]))) ++end;
        // At the end of the text, or at a digit or punctuation mark, the word is empty.
        return rest.substr(from, end - from);
    };
    size_t at = skipBlanks(0);
    std::string_view noun = wordAt(at);
    // "mil" still belongs to the number, so the noun is the word after it and must be plural. For
    // " mil casas" the noun moves from "mil" to "casas" and the result is true.
    if (lowerCp1252(noun) == "mil") {
        at = skipBlanks(at + noun.size());
        noun = wordAt(at);
        one = false;
    }
    // The test for an empty word must come first, since back() below needs at least one byte.
    if (noun.empty() || !isFeminineNoun(noun)) return false;
    const bool plural = lowerCp1252(noun.back()) == 's';
    if (!one) return plural;
    const size_t after = skipBlanks(at + noun.size());
    // With `one` set the noun must be singular and no digit may follow it: " hora" gives true, "
    // horas" and " hora 30" give false.
    return !plural && !(after < rest.size() && isDigit(static_cast<uint8_t>(rest[after])));
}

}  // namespace text
