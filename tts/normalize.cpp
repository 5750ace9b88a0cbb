/*
 * Rewrites cp1252 text as words to be spoken: signs, numbers, money, times, dates, units,
 * abbreviations and words without vowels become what a reader would say. normalizeText walks the
 * text once and at each position offers text, position and output to small readers. One that
 * matches appends its words and moves the position; one that returns false leaves both untouched,
 * so the next can try from the same place. Whether an abbreviation is expanded depends on the
 * words around it, which expansionHere checks against a context table before asking the
 * abbreviation list. The tables are constant, and no state is kept here between calls.
 */
#include "tts/normalize.h"

#include <cstring>

#include "text/noun_gender.h"
#include "text/number_words.h"
#include "text/units.h"
#include "tts/latin1.h"
#include "tts/numbers.h"
#include "tts/word_lists.h"

namespace tts {

namespace {

// Indexed by letter, with A at 0. Some literals are cut in two because a hex escape takes in all
// the hex digits after it: "\xe9fe" in one piece would be a single escape too large for a char.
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

// Marks that reach the output as they are instead of being named. The blank is among them, which
// keeps the words apart. The zero test is there because strchr would match the closing zero.
bool isKeptMark(char c) {
    return c != 0 && std::strchr(" !(),.:;?", c) != nullptr;
}

bool isUpperLetter(char c) {
    return isTextLetter(c) && text::lowerCp1252(c) != c;
}

// How an entry of the abbreviation list that is also a word, a name or a
// letter shows that it is an abbreviation.
enum class Licence {
    // Also what a word without a row in kContexts gets, see licenceOf.
    always,
    month,         // a number before or after: "25 dez. 2026", "dez. de 2026"
    numberBefore,  // "5 min.", "2\xaa ed."
    numberAfter,   // "cap. 3", "vol. 2"
    name,          // a capital after, not a letter named: "D. Pedro", "Pe. Jos\xe9"
    nameOrOf,      // the same, or "de", "das"... after: "R. das Flores"
    nameOrThe,     // the same, or "da", "do"... after (not "de"): "Est. do Mar"
    beforeDe,      // "de" after: "Est. de S\xe3o Paulo"
    example,       // a colon, a number or a lower-case word after: "Ex.: casa", "Ex. 1"
    weekday,       // beside another day and "a" or "e": "seg. a sex."
    // Default of Context::other, for rows that have no second reading.
    never,
};

// One row can hold two readings. For "ED" the other one is tried first and wants a name after it,
// as in "Ed. Central"; when that fails, a number before, as in "5 ed.", calls for the list's
// expansion.
struct Context {
    std::string_view word;  // upper case
    Licence licence;        // when the list's expansion is meant
    Licence other = Licence::never;
    const char* otherReading = nullptr;  // what is meant there instead, looked at first
};

// The keys are compared with the word in upper case, so a row in lower case would not match. \x42
// is the letter B, which written plainly would be swallowed by the escape before it.
constexpr Context kContexts[] = {
    {"AL", Licence::nameOrOf},
    {"CAP", Licence::numberAfter},
    {"CEL", Licence::always, Licence::name, "coronel"},
    {"D", Licence::name},
    {"DEZ", Licence::month},
    {"DOM", Licence::weekday},
    {"ED", Licence::numberBefore, Licence::name, "edif\xed\x63io"},
    {"EST", Licence::beforeDe, Licence::nameOrThe, "estrada"},
    {"EX", Licence::example},
    {"MAR", Licence::month},
    {"MIN", Licence::numberBefore},
    {"NOV", Licence::month},
    {"OUT", Licence::month},
    {"PE", Licence::name},
    {"QUA", Licence::weekday},
    {"QUI", Licence::weekday},
    {"R", Licence::nameOrOf},
    {"SEC", Licence::nameOrOf},
    {"SEG", Licence::numberBefore, Licence::weekday, "segunda"},
    {"SET", Licence::month},
    {"SEX", Licence::weekday},
    {"S\xc1\x42", Licence::weekday},
    {"TER", Licence::weekday},
    {"VOL", Licence::numberAfter},
};

// Both days of a pair are looked up here, so a day needs its row in this list as well as in
// kContexts.
constexpr std::string_view kWeekdays[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "S\xc1\x42"};

// Titles and street words come before a name: the capital after them is the
// name, not the start of a sentence.
constexpr std::string_view kBeforeNames[] = {
    "AL",   "AV",   "D",   "DR",   "DRA",   "DRS",   "EST",       "EXMA", "EXMO",  "FR",
    "ILMA", "ILMO", "PE",  "PROF", "PROFA", "PROFS", "P\xc7\x41", "R",    "REVMO", "ROD",
    "SEC",  "SR",   "SRA", "SRAS", "SRS",   "SRTA",  "STA",       "STO"};

// Words that name a letter before it: "letra D. Agora" is the letter.
constexpr std::string_view kLetterNouns[] = {
    "bloco", "classe",      "coluna", "fila",     "grupo", "item", "letra", "linha",
    "nota",  "op\xe7\xe3o", "plano",  "s\xe9rie", "tecla", "tipo", "turma", "vitamina"};

// An exact comparison: the caller brings the word in the case of the list, upper for weekdays and
// titles, lower for the nouns that name a letter.
template <size_t N>
bool among(const std::string_view (&list)[N], std::string_view word) {
    for (std::string_view w : list)
        if (w == word) return true;
    return false;
}

const Context* contextOf(std::string_view upper) {
    for (const Context& c : kContexts)
        if (c.word == upper) return &c;
    return nullptr;
}

// A word without a row is an abbreviation wherever it stands with its full stop; rows are needed
// just for the ambiguous ones.
Licence licenceOf(std::string_view upper) {
    const Context* c = contextOf(upper);
    return c ? c->licence : Licence::always;
}

// Steps over blanks alone, not tabs or line breaks. The result can be text.size(), so callers test
// it before they index.
size_t skipSpaces(std::string_view text, size_t p) {
    while (p < text.size() && text[p] == ' ') ++p;
    return p;
}

// The letters from `p` on.
std::string_view lettersAt(std::string_view text, size_t p) {
    // Unlike scanWord it stops at a hyphen. It gives an empty view when no letter stands at `p`,
    // also at the end of the text.
    size_t end = p;
    while (end < text.size() && isTextLetter(text[end])) ++end;
    return text.substr(p, end - p);
}

// The word that ends before `end` (after blanks), letters or digits.
std::string_view wordBefore(std::string_view text, size_t end) {
    while (end > 0 && text[end - 1] == ' ') --end;
    size_t start = end;
    // The ordinal signs belong to the word, so "2\xaa ed." yields "2\xaa", which ends in something
    // other than a letter and so passes for a number in numberBefore.
    while (start > 0 && (isTextLetter(text[start - 1]) || isDigit(text[start - 1]) ||
                         text[start - 1] == '\xba' || text[start - 1] == '\xaa'))
        --start;
    // This has to stay a view into `text`, even when empty: callers subtract text.data() from its
    // data() to learn where the word starts and search on from there.
    return text.substr(start, end - start);
}

bool isThe(std::string_view word) {
    const std::string w = text::lowerCp1252(word);
    return w == "da" || w == "do" || w == "das" || w == "dos";
}

bool isOf(std::string_view word) {
    return isThe(word) || text::lowerCp1252(word) == "de";
}

// A number ends before `start`, maybe with "de" between: "25 dez.", "25 de dez.".
bool numberBefore(std::string_view text, size_t start) {
    std::string_view before = wordBefore(text, start);
    // For "25 de dez." the first word found is "de", so the search is repeated from where "de"
    // starts and finds "25".
    if (isOf(before)) before = wordBefore(text, static_cast<size_t>(before.data() - text.data()));
    // wordBefore returns letters, digits and ordinal signs, so a last character that is no letter
    // settles it; "B2" counts as a number too.
    return !before.empty() && !isTextLetter(before.back());
}

// A number starts after `p`, maybe after a colon or "de": "dez. 2026", "tel.: 3333".
bool numberAfter(std::string_view text, size_t p) {
    // Colon, blanks and one "de" are each optional but come in this order. For ": 3333" the
    // position passes the colon, then the blank, and lands on the first 3.
    if (p < text.size() && text[p] == ':') ++p;
    p = skipSpaces(text, p);
    const std::string_view word = lettersAt(text, p);
    if (isOf(word)) p = skipSpaces(text, p + word.size());
    return p < text.size() && isDigit(text[p]);
}

// A day of the week, written short with its full stop, ends before `end`.
bool weekdayBefore(std::string_view text, size_t end) {
    while (end > 0 && text[end - 1] == ' ') --end;
    // `end` is where the joining word starts. In "seg. a sex." that is the "a"; stepping back over
    // the blank finds the full stop, and the word before the stop is "seg".
    if (end == 0 || text[end - 1] != '.') return false;
    return among(kWeekdays, text::upperCp1252(wordBefore(text, end - 1)));
}

// "a" or "e" between two days: "seg. a sex.", "ter. e qui.".
bool isDayJoin(std::string_view word) {
    const std::string w = text::lowerCp1252(word);
    // The last form is "a" with a grave accent, as in "seg. \xe0 sex.".
    return w == "a" || w == "e" || w == "\xe0";
}

bool weekdayAfter(std::string_view text, size_t p) {
    p = skipSpaces(text, p);
    const std::string_view join = lettersAt(text, p);
    if (!isDayJoin(join)) return false;
    p = skipSpaces(text, p + join.size());
    const std::string_view day = lettersAt(text, p);
    // The second day needs its own full stop, so "seg. a sexta" does not count. The length is
    // tested before the stop is read, because the text may end with the day.
    return p + day.size() < text.size() && text[p + day.size()] == '.' &&
           among(kWeekdays, text::upperCp1252(day));
}

// Whether `licence` holds for the word [start, end) with its full stop at `end`.
bool holds(Licence licence, std::string_view text, size_t start, size_t end) {
    // The caller guarantees a full stop at `end`, so `after` is at most text.size() and the views
    // taken from it are valid.
    const size_t after = end + 1;
    const size_t next = skipSpaces(text, after);
    // `next > after` demands at least one blank after the stop; without it neither a capital nor a
    // following word is seen, so "D.Pedro" shows no name.
    const bool capitalNext = next > after && next < text.size() && isUpperLetter(text[next]);
    const std::string_view nextWord = next > after ? lettersAt(text, next) : std::string_view();
    // In "letra D. Agora" the capital belongs to a new sentence. The noun before the D tells this
    // apart from a title and blocks the three name licences.
    const bool letterNamed = among(kLetterNouns, text::lowerCp1252(wordBefore(text, start)));
    switch (licence) {
        case Licence::always:
            return true;
        case Licence::month:
            // A short month can be a word of its own, "dez" being ten as well, so a number must
            // stand on one side of it.
            return numberBefore(text, start) || numberAfter(text, after);
        case Licence::numberBefore:
            return numberBefore(text, start);
        case Licence::numberAfter:
            return numberAfter(text, after);
        case Licence::name:
            return capitalNext && !letterNamed;
        case Licence::nameOrOf:
            return (capitalNext || isOf(nextWord)) && !letterNamed;
        case Licence::nameOrThe:
            return (capitalNext || isThe(nextWord)) && !letterNamed;
        case Licence::beforeDe:
            return text::lowerCp1252(nextWord) == "de";
        case Licence::example:
            // The colon must touch the full stop, while a number or lower-case word needs a blank
            // before it. A capital after "ex." gives no example.
            return (after < text.size() && text[after] == ':') ||
                   (next > after && next < text.size() &&
                    (isDigit(text[next]) ||
                     (isTextLetter(text[next]) && !isUpperLetter(text[next]))));
        case Licence::weekday: {
            const std::string_view before = wordBefore(text, start);
            // Each day of a pair finds the other by looking its own way: in "seg. a sex." the
            // first looks ahead and the second back, so both are expanded.
            return weekdayAfter(text, after) ||
                   (isDayJoin(before) &&
                    weekdayBefore(text, static_cast<size_t>(before.data() - text.data())));
        }
        case Licence::never:
            return false;
    }
    return false;
}

// What the word [start, end) with its full stop at `end` says here: its
// expansion, another reading the context calls for, or "" for none.
// `beforeName` tells that what follows is a name, not a new sentence. A
// reading before a name wants the abbreviation written with its capital, as
// titles are: "Cel. Souza", but "o cel. Depois".
std::string expansionHere(std::string_view text, size_t start, size_t end, std::string_view word,
                          std::string_view upper, bool& beforeName) {
    const Context* c = contextOf(upper);
    beforeName = among(kBeforeNames, upper);
    if (c && c->otherReading) {
        const bool named = c->other == Licence::name || c->other == Licence::nameOrThe;
        // Readings that need a name also need a capital on the abbreviation itself; the weekday
        // reading does not. `word` has at least one letter, since normalizeText calls this at a
        // letter, so word[0] exists.
        if ((!named || isUpperLetter(word[0])) && holds(c->other, text, start, end)) {
            // "CEL" is not in kBeforeNames, yet in "Cel. Souza" a name follows. Setting the flag
            // here keeps the caller from taking that capital for a new sentence.
            beforeName = beforeName || named;
            return c->otherReading;
        }
    }
    // An empty result can mean that the context does not fit or that the list lacks the word; the
    // caller treats both as no abbreviation. The word goes to the list in its own case.
    if (!holds(c ? c->licence : Licence::always, text, start, end)) return {};
    return findAbbreviation(word);
}

// The letters of a word from `pos` with hyphens inside; false when one of them
// is a vowel.
bool scanWord(std::string_view text, size_t& pos) {
    bool consonantsOnly = true;
    while (pos < text.size() && isTextLetter(text[pos])) {
        consonantsOnly = consonantsOnly && isConsonantLetter(text[pos]);
        ++pos;
        // One hyphen after a letter joins the word even when no letter follows. In "A-4" it is
        // therefore used up here and does not reach the "menos" branch of normalizeText.
        if (pos < text.size() && text[pos] == '-') ++pos;
    }
    return consonantsOnly;
}

std::string spelled(std::string_view word) {
    std::string out;
    // Each name gets a blank in front so that neighbours do not run together: "TV" becomes " t\xea
    // v\xea". A hyphen inside the word is named too.
    for (char c : word) out += " " + characterName(c);
    return out;
}

// Foreign words a Brazilian meets every day, respelled the way they are said
// here, for the rules to read: the accent marks the stressed vowel.
struct Respelling {
    std::string_view word;  // lower case, as written
    const char* said;
};

// Whole words are matched, so a plural needs its own row. Rows with a hyphen, like "e-mail", can
// match because scanWord keeps the hyphen inside the word.
constexpr Respelling kForeignWords[] = {
    {"app", "\xe9pi"},
    {"apps", "\xe9pis"},
    {"backup", "bec\xe1pi"},
    {"blog", "bl\xf3gui"},
    {"blogs", "bl\xf3guis"},
    {"bug", "b\xe1gui"},
    {"bugs", "b\xe1guis"},
    {"chat", "x\xe9ti"},
    {"copyright", "copir\xe1iti"},
    {"delivery", "del\xedveri"},
    {"design", "diz\xe1ini"},
    {"dog", "d\xf3gui"},
    {"down", "d\xe1uni"},
    {"download", "daunl\xf4udi"},
    {"downloads", "daunl\xf4udis"},
    {"drive", "dr\xe1ivi"},
    {"e-mail", "im\xeaiu"},
    {"e-mails", "im\xeaius"},
    {"email", "im\xeaiu"},
    {"emails", "im\xeaius"},
    {"facebook", "feicib\xfaqui"},
    {"fax", "facs"},
    {"feedback", "fidib\xe9qui"},
    {"freezer", "fr\xedzer"},
    {"game", "gueime"},
    {"games", "gueimes"},
    {"gay", "guei"},
    {"google", "g\xfagou"},
    {"hacker", "r\xe9quer"},
    {"hackers", "r\xe9quers"},
    {"hardware", "r\xe1rdiwer"},
    {"hobby", "r\xf3\x62i"},
    {"home", "r\xf4umi"},
    {"hot", "r\xf3ti"},
    {"iceberg", "aicib\xe9rgui"},
    {"internet", "intern\xe9ti"},
    {"jazz", "j\xe9zi"},
    {"know-how", "nourr\xe1u"},
    {"link", "l\xednqui"},
    {"links", "l\xednquis"},
    {"linux", "l\xednucs"},
    {"login", "l\xf3guim"},
    {"marketing", "m\xe1rquetim"},
    {"mix", "mics"},
    {"mouse", "m\xe1uzi"},
    {"mouses", "m\xe1uzis"},
    {"notebook", "noutib\xfaqui"},
    {"notebooks", "noutib\xfaquis"},
    {"nylon", "n\xe1ilom"},
    {"ok", "oqu\xeai"},
    {"online", "\xf5l\xe1ini"},
    {"page", "p\xeaidi"},
    {"pizza", "p\xedtsa"},
    {"pizzas", "p\xedtsas"},
    {"play", "pl\xeai"},
    {"playlist", "pleil\xedsti"},
    {"rock", "r\xf3qui"},
    {"sexy", "s\xe9\x63si"},
    {"shift", "x\xed\x66ti"},
    {"shopping", "x\xf3pim"},
    {"show", "x\xf4u"},
    {"shows", "x\xf4us"},
    {"site", "s\xe1iti"},
    {"sites", "s\xe1itis"},
    {"skate", "isqu\xeaiti"},
    {"smartphone", "ismartif\xf4ni"},
    {"software", "s\xf3\x66tiwer"},
    {"softwares", "s\xf3\x66tiwers"},
    {"spray", "ispr\xeai"},
    {"status", "ist\xe1tus"},
    {"stress", "istr\xe9ssi"},
    {"tablet", "t\xe9\x62leti"},
    {"tablets", "t\xe9\x62letis"},
    {"time", "t\xedmi"},
    {"up", "\xe1pi"},
    {"web", "w\xe9\x62i"},
    {"whisky", "u\xedsqui"},
    {"wi-fi", "waif\xe1i"},
    {"wifi", "waif\xe1i"},
    {"windows", "w\xedndous"},
    {"zoom", "zum"},
};

const char* foreignRespelling(std::string_view word) {
    const std::string lower = text::lowerCp1252(word);
    for (const Respelling& r : kForeignWords)
        if (r.word == lower) return r.said;
    // Null tells the caller to read the word as written; otherwise the pointer is to a literal,
    // valid for the whole run.
    return nullptr;
}

// ---- numbers with a meaning: times, dates, money, units ----

size_t digitsAt(std::string_view text, size_t p) {
    // Gives 0 at or past the end of the text, so callers may ask at q + 1 without testing it
    // first.
    size_t n = 0;
    while (p + n < text.size() && isDigit(text[p + n])) ++n;
    return n;
}

// Has no overflow check of its own. The callers pass four digits at most, a year being the
// longest, and an empty view gives 0.
int valueOf(std::string_view digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// Nothing of a word or a number goes on at `p`.
bool endsHere(std::string_view text, size_t p) {
    return p >= text.size() || (!isTextLetter(text[p]) && !isDigit(text[p]));
}

std::string hoursWords(int hour) {
    // The flag is passed for hours and not for minutes, as hora is a feminine noun and minuto a
    // masculine one. Zero takes the plural, "horas".
    return cardinalWords(static_cast<uint64_t>(hour), true) + (hour == 1 ? " hora" : " horas");
}

// "14h30", "9h", "12h15min", "2h05": the hours, "e" and the minutes, named.
bool readHours(std::string_view text, size_t& p, std::string& out) {
    const size_t h = digitsAt(text, p);
    // The length test comes before the look at the letter, because the text may end with the
    // digits.
    if (h == 0 || h > 2 || p + h >= text.size() || text[p + h] != 'h') return false;
    const int hour = valueOf(text.substr(p, h));
    size_t q = p + h + 1;
    const size_t m = digitsAt(text, q);
    // Minutes have two digits or are absent: "9h" goes on, "9h5" is refused. Hour 24 is let
    // through here, unlike in readClock, so "24h" can be read.
    if (hour > 24 || (m != 0 && m != 2)) return false;
    const int minute = m ? valueOf(text.substr(q, 2)) : 0;
    q += m;
    // "min" is accepted after minutes alone. For "12h15min" q goes from 3 to 5 past the minutes,
    // then to 8.
    if (m != 0 && text.substr(q, 3) == "min") q += 3;
    // Whatever goes on as a word or number, such as "9hs", is refused here, before anything is
    // written.
    if (minute > 59 || !endsHere(text, q)) return false;
    out += " " + hoursWords(hour);
    // Zero minutes are left unsaid, so "14h00" sounds like "14h".
    if (minute != 0) {
        out += " e " + cardinalWords(static_cast<uint64_t>(minute));
        out += minute == 1 ? " minuto" : " minutos";
    }
    out += " ";
    p = q;
    return true;
}

// "10:21", "0:05": the hour and its minutes; "10:00" is "dez horas".
bool readClock(std::string_view text, size_t& p, std::string& out) {
    const size_t h = digitsAt(text, p);
    if (h == 0 || h > 2 || p + h >= text.size() || text[p + h] != ':') return false;
    const size_t q = p + h + 1;
    // Exactly two digits must follow, and no second colon: "10:21:05" is not read as hour and
    // minute with a rest left over.
    if (digitsAt(text, q) != 2 || (q + 2 < text.size() && text[q + 2] == ':')) return false;
    const int hour = valueOf(text.substr(p, h)), minute = valueOf(text.substr(q, 2));
    // A pair such as "30:15" fails here, 30 being no hour, and its parts are then read as plain
    // numbers.
    if (hour > 23 || minute > 59) return false;
    out += " " + (minute == 0 ? hoursWords(hour)
                              : cardinalWords(static_cast<uint64_t>(hour), true) + " e " +
                                    cardinalWords(static_cast<uint64_t>(minute)));
    out += " ";
    p = q + 2;
    return true;
}

const char* const kMonths[12] = {"janeiro",  "fevereiro", "mar\xe7o", "abril",
                                 "maio",     "junho",     "julho",    "agosto",
                                 "setembro", "outubro",   "novembro", "dezembro"};

// "25/12/2026", "05/01/27", "31/03", "1/5": a day, its month and the year.
bool readDate(std::string_view text, size_t& p, std::string& out) {
    const size_t d = digitsAt(text, p);
    if (d == 0 || d > 2 || p + d >= text.size() || text[p + d] != '/') return false;
    size_t q = p + d + 1;
    const size_t m = digitsAt(text, q);
    if (m == 0 || m > 2) return false;
    // The day comes first, then the month, so "12/25" is refused below because there is no month
    // 25.
    const int day = valueOf(text.substr(p, d)), month = valueOf(text.substr(q, m));
    q += m;
    size_t y = 0;
    if (q + 1 < text.size() && text[q] == '/') {
        y = digitsAt(text, q + 1);
        // A slash with more text after it must lead to a year of two or four digits, otherwise
        // this is no date at all: "1/5/123" is refused as a whole.
        if (y != 2 && y != 4) return false;
    }
    if (day < 1 || day > 31 || month < 1 || month > 12) return false;
    // For "25/12/2026" q is 5 and y is 4, so the end is 5 + 1 + 4 = 10; for "1/5" it is simply q,
    // 3.
    const size_t end = y ? q + 1 + y : q;
    // A closing slash without a year, as in "1/5/", is caught here, as is a letter that touches
    // the date.
    if (end < text.size() && (isDigit(text[end]) || text[end] == '/' || isTextLetter(text[end])))
        return false;
    out += " " + (day == 1 ? std::string("primeiro") : cardinalWords(static_cast<uint64_t>(day)));
    out += std::string(" de ") + kMonths[month - 1];
    // The year is read as it is written: "27" gives the words for 27, with no century added.
    if (y) out += " de " + cardinalWords(static_cast<uint64_t>(valueOf(text.substr(q + 1, y))));
    out += " ";
    p = end;
    return true;
}

struct Currency {
    std::string_view sign;
    const char* one;
    const char* many;
};

// \x80 is the euro sign in cp1252. No sign is the beginning of another, so at most one row fits at
// a position and the order of the rows is free.
constexpr Currency kCurrencies[] = {
    {"R$", "real", "reais"},
    {"US$", "d\xf3lar", "d\xf3lares"},
    {"\x80", "euro", "euros"},
};

struct Scale {
    std::string_view word;  // lower case, as written after the amount
    bool takesDe;           // "dois milh\xf5" "es de reais", but "dois mil reais"
};

constexpr Scale kScales[] = {{"mil", false},
                             {"milh\xe3o", true},
                             {"milh\xf5"
                              "es",
                              true},
                             {"bilh\xe3o", true},
                             {"bilh\xf5"
                              "es",
                              true}};

// "R$ 3,50", "US$ 20", "R$ 250 mil": the amount, the currency and the cents.
bool readMoney(std::string_view text, size_t& p, std::string& out) {
    // normalizeText has to try this before its letter branch: "R$" starts with a letter, and the R
    // would otherwise be taken as a word of its own.
    const Currency* currency = nullptr;
    for (const Currency& c : kCurrencies)
        if (text.substr(p, c.sign.size()) == c.sign) currency = &c;
    if (!currency) return false;
    size_t q = skipSpaces(text, p + currency->sign.size());
    if (q >= text.size() || !isDigit(text[q])) return false;
    uint64_t whole = 0;
    while (q < text.size()) {
        // Checked before multiplying: a value below a tenth of the limit stays below the limit
        // after one more digit, so the sum cannot overflow.
        if (isDigit(text[q]) && whole < text::kNumberWordsLimit / 10) {
            whole = whole * 10 + static_cast<uint64_t>(text[q] - '0');
            ++q;
        } else if (text[q] == '.' && digitsAt(text, q + 1) == 3) {
            // A point is passed over when exactly three digits follow it: "1.234,56" collects 1,
            // skips the point, collects 234 to reach 1234 and stops at the comma.
            ++q;  // thousands
        } else {
            break;
        }
    }
    int cents = 0;
    // Cents are exactly two digits after a comma; q then moves by 3, the comma and both digits.
    if (q < text.size() && text[q] == ',' && digitsAt(text, q + 1) == 2) {
        cents = valueOf(text.substr(q + 1, 2));
        q += 3;
    }
    // A digit still standing here means that the loop stopped at the number limit, so the amount
    // is not read as money.
    if (q < text.size() && isDigit(text[q])) return false;
    const Scale* scale = nullptr;
    const size_t wordAt = skipSpaces(text, q);
    // The scale word must be set off by a blank. q moves past it just when it is a known scale, so
    // any other word stays in the text for the main loop.
    if (wordAt > q) {
        const std::string word = text::lowerCp1252(lettersAt(text, wordAt));
        for (const Scale& s : kScales)
            if (s.word == word) scale = &s;
        if (scale) q = wordAt + scale->word.size();
    }
    std::string words;
    // "R$ 0,50" names the cents alone, while "R$ 0" still needs its zero and the currency.
    if (whole != 0 || cents == 0) {
        words = cardinalWords(whole);
        // With a scale word the "de" comes from its row. An amount in digits gets it below when it
        // is a whole number of millions: 2.000.000 does, 2.500.000 leaves a remainder of 500000
        // and does not.
        if (scale) words += " " + std::string(scale->word) + (scale->takesDe ? " de" : "");
        // "dois milh\xf5es de reais": the amount ends in a scale that is a noun.
        if (!scale && whole >= 1000000 && whole % 1000000 == 0) words += " de";
        words += " ";
        // The singular is for a bare 1; "R$ 1 mil" takes "reais", because the scale makes it many.
        words += whole == 1 && !scale ? currency->one : currency->many;
    }
    if (cents != 0) {
        if (!words.empty()) words += " e ";
        words += cardinalWords(static_cast<uint64_t>(cents));
        words += cents == 1 ? " centavo" : " centavos";
    }
    out += " " + words + " ";
    p = q;
    return true;
}

// A unit written after a number (at `p`, maybe after one blank): its name.
bool readUnit(std::string_view text, size_t& p, bool one, std::string& out) {
    size_t length = 0;
    // Although the parameter is also called text, the name before :: is looked up among namespaces
    // and types, so this still reaches the namespace.
    const text::UnitName* unit = text::unitAt(text.substr(p), length);
    if (!unit) return false;
    out += std::string(one ? unit->one : unit->many) + " ";
    p += length;
    return true;
}

}  // namespace

std::string characterName(char c) {
    // Through byteOf, because char may be signed and the codes from 128 up would then be negative
    // and miss every range below.
    int code = byteOf(c);
    if (code >= 'a' && code <= 'z') code -= 32;
    if (code >= 'A' && code <= 'Z') return kLetterNames[code - 'A'];
    if (code >= 32 && code <= 64) return kSignNames[code - 32];
    if (code >= 91 && code <= 96) return kBracketNames[code - 91];
    if (code >= 123 && code <= 126) return kBraceNames[code - 123];
    if (code >= 161 && code <= 191) return kLatinSignNames[code - 161];
    // Accented small letters share the names of their capitals: 233 becomes 201, which is entry 9
    // of the table, "\xc9 agudo".
    if (code >= 224 && code <= 252) code -= 32;
    if (code >= 192 && code <= 220) return kAccentedNames[code - 192];
    // Control codes, 127 to 160, 221 to 223 and 253 to 255 have no name, so callers must cope with
    // an empty string.
    return {};
}

// A word with a vowel comes back as written, one of consonants alone as its letter names. A listed
// abbreviation followed by its full stop stays whole. When no letter stands at `pos`, the position
// does not move and the result is empty.
std::string readWord(std::string_view text, size_t& pos) {
    const size_t start = pos;
    const bool consonantsOnly = scanWord(text, pos);
    const std::string_view word = text.substr(start, pos - start);
    const bool abbreviated =
        pos < text.size() && text[pos] == '.' && !findAbbreviation(word).empty();
    if (!consonantsOnly || abbreviated) return std::string(word);
    return spelled(word);
}

// Every branch of the loop has to move `p` forward, or the loop would not end. The branches go
// from the special to the general, so a new case belongs above the ones that would also accept its
// first character.
std::string normalizeText(std::string_view input) {
    std::string single;
    // A text of one character is replaced by its name, which then runs through the loop like any
    // other text: "%" becomes "porcento". A character without a name gives an empty result.
    if (input.size() == 1) single = characterName(input[0]);
    // The view may point into `single`, which must therefore live and stay unchanged until the
    // loop is over.
    const std::string_view text = input.size() == 1 ? std::string_view(single) : input;
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
        const char c = text[p];
        const bool hasNext = p + 1 < text.size();
        // A dash between blanks becomes a comma: "casa - rua" gives "casa , rua". Hyphens inside
        // words do not get here, since scanWord takes them.
        if (c == '-' && p > 0 && text[p - 1] == ' ' && hasNext && text[p + 1] == ' ') {
            out += ',';
            ++p;
        } else if (c == '-' && hasNext && isDigit(text[p + 1])) {
            out += "menos ";
            ++p;
        } else if (readMoney(text, p, out)) {
        } else if (isDigit(c)) {
            // The three ask for different characters after the first digits, "h", ":" and "/", so
            // at most one can match and their order is free.
            if (readHours(text, p, out) || readClock(text, p, out) || readDate(text, p, out))
                continue;
            const size_t start = p;
            size_t end = p;
            // A trial run on a copy of the position, its words dropped. The gender of the number
            // depends on the noun after it, so the end must be known before the words are made;
            // the second call then moves `p`.
            readNumber(text, end);
            out += " " +
                   readNumber(text, p,
                              text::feminineNounFollows(text.substr(end),
                                                        text.substr(start, end - start) == "1")) +
                   " ";
            bool decimal = false;
            // Decimal parts: "3,14" and "1.5".
            while (p + 1 < text.size() && (text[p] == ',' || text[p] == '.') &&
                   isDigit(text[p + 1])) {
                // The sign counts as decimal when a digit touches it: "3,14" takes this path,
                // while in "3, 14" the comma is left for the main loop.
                out += text[p] == ',' ? "v\xedrgula " : "ponto ";
                ++p;
                out += readNumber(text, p) + " ";
                decimal = true;
            }
            // The singular needs the text read to be exactly "1": "1 km" has it, "1,0 km" does
            // not.
            readUnit(text, p, !decimal && text.substr(start, p - start) == "1", out);
        } else if (isTextLetter(c)) {
            const size_t start = p;
            const bool consonantsOnly = scanWord(text, p);
            const std::string_view word = text.substr(start, p - start);
            // The context tables need upper case; `word` keeps its own, because a capital can
            // decide between two readings.
            const std::string upper = text::upperCp1252(word);
            // A full stop, then a blank, a mark or the end: maybe an abbreviation.
            const bool stop = p < text.size() && text[p] == '.' &&
                              (p + 1 == text.size() || std::strchr(" ,;:)!?", text[p + 1]));
            bool beforeName = false;
            const std::string expansion =
                stop ? expansionHere(text, start, p, word, upper, beforeName) : std::string();
            if (!expansion.empty()) {
                // A month between numbers is joined to them: "5 set. 2025" is
                // "cinco de setembro de dois mil e vinte e cinco".
                const bool month = licenceOf(upper) == Licence::month;
                const std::string_view before = wordBefore(text, start);
                // In "25 de dez." the word before is "de", which ends in a letter, so no second
                // "de" is added.
                if (month && !before.empty() && !isTextLetter(before.back())) out += "de ";
                out += expansion;
                const size_t afterStop = skipSpaces(text, p + 1);
                // No blank is added after this "de", as the one behind the full stop is still to
                // be copied. In "dez. de 2026" a letter follows, so the text's own "de" serves.
                if (month && afterStop < text.size() && isDigit(text[afterStop])) out += " de";
                // The full stop also ends the sentence at the end of the text
                // and before a capital, unless a name follows a title.
                const size_t next = skipSpaces(text, p + 1);
                const bool endsSentence =
                    p + 1 == text.size() || (next > p + 1 && next < text.size() &&
                                             isUpperLetter(text[next]) && !beforeName);
                // The stop of "Dr. Souza" is skipped here. One that ends the sentence stays in
                // place, and the next pass copies it out as a kept mark.
                if (!endsSentence) ++p;
            } else if (upper == "N" && p < text.size() && text[p] == '\xba' &&
                       numberAfter(text, p + 1)) {
                out += "n\xfamero ";  // "n\xba 42"
                // Takes the ordinal sign as well, which would otherwise be named; the blank and
                // the number are left for the next passes.
                ++p;
            } else if (const char* said = foreignRespelling(word)) {
                // The respelling goes out as it is and is not scanned again, so a row like "facs"
                // has to be ready to speak.
                out += said;
            } else if (word.size() == 1 && isUpperLetter(word[0]) &&
                       (text.substr(p, 3) == " - " ||
                        among(kLetterNouns, text::lowerCp1252(wordBefore(text, start))))) {
                // A letter named: a menu's key, "E - estat\xedstica", or "tecla E".
                out += characterName(word[0]);
            } else {
                // A listed abbreviation with a full stop that leads elsewhere
                // ("Sr.Silva") is kept whole; a word that only looks like one
                // ("letra D. Agora") is spelled like any other.
                const bool listedBeforeStop = p < text.size() && text[p] == '.' &&
                                              licenceOf(upper) == Licence::always &&
                                              !findAbbreviation(word).empty();
                out += consonantsOnly && !listedBeforeStop ? spelled(word) : std::string(word);
            }
        } else if (text.substr(p, 3) == "...") {
            // Tested before the single full stop: the first point has no blank after it and would
            // be read as "ponto".
            out += "... ";
            p += 3;
        } else if (c == '.' && hasNext && text[p + 1] != ' ') {
            // A full stop with no blank behind it is said aloud, as in "site.com".
            out += " ponto ";
            ++p;
        } else if (isKeptMark(c)) {
            out += c;
            ++p;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            ++p;
        } else {
            // The remaining signs are named, with blanks to keep them off their neighbours. One
            // that has no name, such as a control code, leaves just the two blanks.
            out += " " + characterName(c) + " ";
            ++p;
        }
    }
    return out;
}

}  // namespace tts
