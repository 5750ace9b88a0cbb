#include "diphone/translator.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "diphone/rule_file.h"
#include "text/chars.h"
#include "text/rule_context.h"

namespace diphone {

namespace {

struct ExceptionWord {
    std::string word;
    std::string replacement;
};

// A chain holds the rules whose focus begins with one code, from 32 to 95: "A" is 65 and has index
// 33.
constexpr int kFirstChain = 32;
constexpr int kChains = 64;
constexpr size_t kContextMax = 5;
constexpr size_t kOutputMax = 11;
constexpr size_t kMaxExceptions = 15000;
constexpr size_t kExceptionLineMax = 255;
constexpr size_t kMaxWord = 256;

// Sorted by word once loading succeeds, which the binary search in findException needs.
std::vector<ExceptionWord> exceptions;
std::string lastError;
std::vector<std::string> warnings;

bool isUpperVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}
bool isVowel(char c) {
    return isUpperVowel(c) || c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
using text::isAsciiLetter;
bool isConsonant(char c) {
    return isAsciiLetter(c) && !isVowel(c);
}
bool isLetter(char c) {
    return isAsciiLetter(c);
}
bool isAccentMark(char c) {
    return c == '\'' || c == '`' || c == '^' || c == '~' || c == '"';
}
bool isPauseMark(char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
// A prepared word: letters and the marks its accents became.
bool isPreparedWordChar(char c) {
    return isLetter(c) || isAccentMark(c);
}
// Preparation leaves no accented letter, so only ASCII letters change case here.
char upper(char c) {
    return text::upperCp1252(c);
}
char lower(char c) {
    return text::lowerCp1252(c);
}
bool isOneOf(char c, std::string_view set) {
    return set.find(lower(c)) != std::string_view::npos;
}

// ---- Text preparation ----

constexpr char kUnknown = 1;  // table marker: the code becomes " \0 "
constexpr char kSelf = 2;     // table marker: the code is copied

// Replacement of codes 128-255; kUnknown and kSelf as single-character markers.
std::string_view accentReplacement(unsigned char code) {
    static const std::string_view unknown(&kUnknown, 1);
    static const std::string_view self(&kSelf, 1);
    switch (code) {
        case 0xC0:
        case 0xE0:
            return "a`";
        case 0xC1:
        case 0xE1:
            return "a'";
        case 0xC2:
        case 0xE2:
            return "a^";
        case 0xC3:
        case 0xE3:
        case 0xC4:
        case 0xE4:
            return "a~";
        case 0xC5:
        case 0xE5:
            return "aa";
        case 0xC6:
        case 0xE6:
            return "ae";
        case 0xC7:
        case 0xE7:
            return "ss";
        case 0xC8:
        case 0xE8:
            return "e`";
        case 0xC9:
        case 0xE9:
            return "e'";
        case 0xCA:
        case 0xEA:
            return "e^";
        case 0xCB:
        case 0xEB:
            return "e\"";
        case 0xCC:
        case 0xEC:
            return "i`";
        case 0xCD:
        case 0xED:
            return "i'";
        case 0xCE:
        case 0xEE:
            return "i^";
        case 0xCF:
        case 0xEF:
            return "i\"";
        case 0xD1:
        case 0xF1:
            return "nh";
        case 0xD2:
        case 0xF2:
        case 0xD6:
        case 0xF6:
            return "o`";
        case 0xD3:
        case 0xF3:
            return "o'";
        case 0xD4:
        case 0xF4:
            return "o^";
        case 0xD5:
        case 0xF5:
            return "o~";
        case 0xD8:
        case 0xF8:
            return "oe";
        case 0xD9:
        case 0xF9:
            return "u`";
        case 0xDA:
        case 0xFA:
            return "u'";
        case 0xDB:
        case 0xFB:
            return "u^";
        case 0xDC:
        case 0xFC:
            // The older spelling's ü is a u that is heard: the rules' u".
            return "u\"";
        case 0xDD:
        case 0xFD:
        case 0xFF:
            return "y";
        case 0xDE:
        case 0xFE:
            return "th";
        case 0xDF:
            return "ss";
        case 0xA0:
            return " ";
        case 129:
        case 130:
        case 131:
        case 132:
        case 136:
        case 138:
        case 139:
        case 140:
        case 141:
        case 142:
        case 143:
        case 144:
        case 152:
        case 154:
        case 155:
        case 156:
        case 157:
        case 158:
        case 159:
        case 166:
        case 173:
        case 182:
        case 0xD0:
        case 0xF0:
            return unknown;
        default:
            return self;
    }
}

// ---- Exception lookup ----

// Inside the translator a word keeps its ç until it has been looked up, so
// "poço" is never taken for the listed "posso"; the rules then read it as ss.
constexpr char kCedilla = '\xe7';

const ExceptionWord* findException(const std::string& word) {
    // The comparison must be the same as in the sort of loadExceptionWords. The pointer returned
    // holds until the next load.
    auto it =
        std::lower_bound(exceptions.begin(), exceptions.end(), word,
                         [](const ExceptionWord& e, const std::string& w) { return e.word < w; });
    if (it != exceptions.end() && it->word == word) return &*it;
    return nullptr;
}

void cedillaToSs(std::string& word) {
    for (size_t at = word.find(kCedilla); at != std::string::npos; at = word.find(kCedilla, at))
        word.replace(at, 1, "ss");
}

// An entry is a whole word. A miss is tried again without a final s only
// where that s makes a plural of a word ending in a vowel ("casas", "cafés",
// "mães"): a final m or an s after a consonant would make another word of the
// entry ("homem" is not "home").
std::string applyExceptions(const std::string& word) {
    std::string result = word;
    if (const ExceptionWord* hit = findException(word)) {
        result = hit->replacement;
    } else if (word.size() >= 2 && word.back() == 's' &&
               (isVowel(word[word.size() - 2]) || isAccentMark(word[word.size() - 2]))) {
        if (const ExceptionWord* stem = findException(word.substr(0, word.size() - 1)))
            result = stem->replacement + 's';
    }
    cedillaToSs(result);
    if (result.size() > kMaxWord) result.resize(kMaxWord);
    return result;
}

// ---- Stress ----

enum class StressState { Start, Oxytone, FinalM, FinalS, High, Penult, HighPenult };

// Words of one syllable said without a stress of their own, leaning on the
// next word: articles, prepositions, clitic pronouns and conjunctions. Every
// other word of one syllable, "sim", "bem", "luz", "quem", is stressed.
constexpr std::string_view kUnstressedWords[] = {
    "a",  "o",  "e",   "as",   "os",  "de",  "da",  "do",  "das", "dos", "em",
    "na", "no", "nas", "nos",  "num", "por", "pra", "pro", "com", "que", "se",
    "me", "te", "lhe", "lhes", "mas", "nem", "ou",  "um",  "uns"};

bool isUnstressedWord(const std::string& word) {
    return std::find(std::begin(kUnstressedWords), std::end(kUnstressedWords), word) !=
           std::end(kUnstressedWords);
}

// Upper-cases the vowel that carries the stress, scanning from the end.
void markStress(std::string& w, int vowels, bool accented, bool unstressedWord) {
    const int n = static_cast<int>(w.size());
    if (accented || vowels == 0 || unstressedWord) return;
    auto at = [&](int pos) -> char { return (pos >= 1 && pos <= n) ? w[pos - 1] : '\0'; };
    auto mark = [&](int pos) { w[pos - 1] = upper(w[pos - 1]); };
    auto uAfterGQ = [&](int pos) {
        return at(pos) == 'u' && (at(pos - 1) == 'g' || at(pos - 1) == 'q');
    };
    StressState state = StressState::Start;
    int j = 0;
    int penult = 0;  // the vowel that sent the scan on to Penult
    for (int i = n; i >= 1; --i) {
        const char c = at(i);
        switch (state) {
            case StressState::Start:
                if (c == 'a' || c == 'e' || c == 'o')
                    state = StressState::Penult, penult = i;
                else if (c == 'i' || c == 'u')
                    state = StressState::High, j = i;
                else if (c == 'l' || c == 'n' || c == 'r' || c == 'x' || c == 'z')
                    state = StressState::Oxytone;
                else if (c == 'm')
                    state = StressState::FinalM;
                else if (c == 's')
                    state = StressState::FinalS;
                break;
            case StressState::Oxytone:
                if (isVowel(c)) return mark(i);
                break;
            case StressState::FinalM:
                if (c == 'a' || c == 'e')
                    state = StressState::Penult, penult = i;
                else if (c == 'i' || c == 'u')
                    state = StressState::High, j = i;
                else if (c == 'o')
                    return mark(i);
                break;
            case StressState::FinalS:
                if (c == 'a' || c == 'e' || c == 'o')
                    state = StressState::Penult, penult = i;
                else if (c == 'i' || c == 'u')
                    state = StressState::High, j = i;
                break;
            case StressState::High:
                return (isConsonant(c) || uAfterGQ(i) || c == '"') ? mark(j) : mark(i);
            case StressState::Penult:
                if (c == 'a' || c == 'e' || c == 'o') return mark(i);
                // The u of "gue", "qui" is no vowel: "abrigue", "aloque" keep
                // the stress on the syllable before it.
                if (c == 'u' && (at(i - 1) == 'g' || at(i - 1) == 'q') &&
                    (at(i + 1) == 'e' || at(i + 1) == 'i'))
                    break;
                if (c == 'i' || c == 'u') state = StressState::HighPenult, j = i;
                break;
            case StressState::HighPenult: {
                // The u" of "tranqu"ilo" is a glide, as a consonant here.
                if (isConsonant(c) || uAfterGQ(i) || c == '"') return mark(j);
                // A high vowel closed by l, m, n, r, z takes the stress: "rainha", "cair".
                const char c2 = at(j + 1);
                const char c3 = at(j + 2);
                const bool closes = c2 == 'l' || c2 == 'm' || c2 == 'n' || c2 == 'r' || c2 == 'z';
                const bool cluster = (c2 == 'n' && c3 == 'h') || (c2 == 'r' && c3 == 'r') ||
                                     (isConsonant(c3) && c3 != 'h');
                return (closes && cluster) ? mark(j) : mark(i);
            }
        }
    }
    // The high vowel found is the word's first letter: "uma", "isso", "item".
    if (state == StressState::High || state == StressState::HighPenult) mark(j);
    // No vowel before it: the word has one syllable ("bem", "quem").
    if (state == StressState::Penult) mark(penult);
}

// ---- Rule application ----

// The context symbols of regras.rgr (see its header). A vowel written with an
// accent is a letter and a mark ("a'"), and # _ ] + take the mark with it.
bool isVowelOrMark(char c) {
    return isVowel(c) || isAccentMark(c);
}
bool isAOrO(char c) {
    return c == 'A' || c == 'O';
}
bool isEOrI(char c) {
    return c == 'E' || c == 'I';
}
bool isNRS(char c) {
    return isOneOf(c, "nrs");
}
bool isLMNRZ(char c) {
    return isOneOf(c, "lmnrz");
}
bool isS(char c) {
    return c == 'S';
}
bool isConsonantButH(char c) {
    return isConsonant(c) && c != 'H';
}
bool isConsonantButRL(char c) {
    return isConsonant(c) && !isOneOf(c, "rl");
}

using Kind = text::ContextStep::Kind;

const text::ContextTable contextTable(
    {
        {'#', {{Kind::run, isVowelOrMark}}},
        {'%', {{Kind::edge}}},
        {']', {{Kind::one, isAOrO, isAccentMark}}},
        {'_', {{Kind::one, isVowel, isAccentMark, true}}},
        {'|', {{Kind::one, isNRS}}},
    },
    {
        {'#', {{Kind::run, isVowelOrMark}}},
        {'%', {{Kind::edge}}},
        {'[', {{Kind::peek, isConsonantButH, nullptr, true}}},
        {'*', {{Kind::peek, isConsonantButRL}}},
        {'+', {{Kind::one, isEOrI, isAccentMark}}},
        {'\\', {{Kind::optional, isS}}},
        {'&', {{Kind::one, isLMNRZ}}},
    });

// Rules of one chain keep file order: that order is the matching order.
text::RuleChains rules(contextTable);

// A written acute or circumflex takes the stress from a nasal vowel: "órgão",
// "bênção", "ímã" are stressed where the accent is, not on the ã.
bool accentOutranksTilde(const std::string& w) {
    bool tilde = false, accent = false;
    for (size_t i = 1; i < w.size(); ++i) {
        if (!isVowel(w[i - 1])) continue;
        if (w[i] == '~') tilde = true;
        if (w[i] == '\'' || w[i] == '^') accent = true;
    }
    return tilde && accent;
}

void applyRules(const std::string& w, std::string& out) {
    const size_t n = w.size();
    const bool unstressedTilde = accentOutranksTilde(w);
    out += '[';
    size_t p = 0;
    while (p < n) {
        const char c = upper(w[p]);
        std::string segment = std::string(" /_") + c;
        size_t advance = 1;
        // A letter is looked up upper-cased: the rules' letters are capitals.
        if (const text::ContextRule* rule = rules.find(w, p, static_cast<unsigned char>(c))) {
            segment = rule->output;
            advance = rule->focus.size();
            if (unstressedTilde && rule->focus.find('~') != std::string::npos)
                for (char& s : segment) s = lower(s);
        }
        if (isUpperVowel(w[p])) {
            for (char& s : segment) {
                if (isVowel(s)) {
                    s = upper(s);
                    break;
                }
            }
        }
        out += segment;
        p += advance;
        if (p < n) out += '/';
    }
    out += ']';
}

void spell(const std::string& w, std::string& out) {
    for (const char c : w) {
        // "tv" gives "[ /_t][ /_v]", each letter in a group of its own.
        out += "[ /_";
        out += c;
        out += ']';
    }
}

// A capital vowel that is the whole text is a letter named, as in "E - estatística"
// or a spelled key: its name, not the article "a", the conjunction "e" or "o".
// A small one stays a word, as the "a" of "de 1 a 9" reaches here alone.
bool isLoneCapitalVowel(const std::string& prepared) {
    // The accents are already spelled out here, so "É" has become "e'" and is not taken for a lone
    // capital.
    const size_t first = prepared.find_first_not_of(' ');
    return first != std::string::npos && isUpperVowel(prepared[first]) &&
           prepared.find_first_not_of(' ', first + 1) == std::string::npos;
}

// A written stress: an accent after the first letter, as the accent flag
// counts them, or a vowel a replacement writes in upper case ("Uma").
bool hasWrittenStress(const std::string& w) {
    return std::any_of(w.begin(), w.end(), isUpperVowel) ||
           std::any_of(w.begin() + (w.empty() ? 0 : 1), w.end(),
                       [](char c) { return isAccentMark(c) && c != '"'; });
}

void translateWord(const std::string& read, int vowels, bool accented, std::string& out) {
    std::string w = applyExceptions(read);
    if (w.empty()) return;
    // A replacement that writes its stress keeps it alone: "rui'm" is not
    // stressed on the u as well.
    markStress(w, vowels, accented || (w != read && hasWrittenStress(w)), isUnstressedWord(read));
    const bool spelled = w[0] == '\0' || std::all_of(w.begin(), w.end(), [](char c) {
                             return isConsonant(c) || isPauseMark(c);
                         });
    if (spelled)
        spell(w, out);
    else
        applyRules(w, out);
}

// ---- Loading ----

// A rule line that cannot join a chain, or "" when it can be stored.
std::string unstorableRule(const RuleLineFields& f) {
    if (f.focus.empty())
        return f.missing == '(' ? "no '(': line skipped" : "empty focus: line skipped";
    const int first = static_cast<unsigned char>(f.focus[0]);
    // Only codes 32-95 have a chain; word letters are compared upper-cased.
    if (first < kFirstChain || first >= kFirstChain + kChains)
        return "the focus does not begin with a character from ' ' to '_': line skipped";
    return "";
}

// What is odd about a rule that is stored all the same, or "".
std::string storedRuleNote(const RuleLineFields& f) {
    if (f.missing == ')') return "no ')': kept with the focus running to the line's end";
    if (f.missing == '=') return "no '=': kept with an empty output";
    const std::pair<const std::string*, const char*> fields[] = {
        {&f.focus, "focus"}, {&f.left, "left context"}, {&f.right, "right context"}};
    for (const auto& [field, name] : fields)
        if (std::any_of(field->begin(), field->end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return std::string("the ") + name +
                   " has a lower-case letter: kept, but the rule never matches";
    // A context cut short matches more words than it was written for.
    for (const auto& [field, name] : fields)
        if (field->size() > kContextMax)
            return std::string("the ") + name +
                   " is longer than 5 characters: its first 5 are kept";
    if (f.output.size() > kOutputMax)
        return "the output is longer than 11 characters: its first 11 are kept";
    return "";
}

}  // namespace

// Every line is kept the way it reads; a line that cannot be used, or is kept
// in an odd shape, is named in translatorWarnings() and loading goes on, so a
// slip in one line never leaves the player without a voice.
bool loadTranslationRules(const std::string& path) {
    resetTranslator();
    std::vector<DataLine> lines;
    std::string cut;
    if (!readMarkedLines(path, lines, lastError, cut)) return false;
    size_t count = 0;
    for (const DataLine& line : lines) {
        const std::string& text = line.text;
        if (text.empty() || text[0] == ';') continue;
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        RuleLineFields f = splitRuleLine(text);
        if (const std::string skip = unstorableRule(f); !skip.empty()) {
            warnings.push_back(dataLineError(path, line.number, skip));
            continue;
        }
        if (const std::string note = storedRuleNote(f); !note.empty())
            warnings.push_back(dataLineError(path, line.number, note));
        f.left.resize(std::min(f.left.size(), kContextMax));
        f.focus.resize(std::min(f.focus.size(), kContextMax));
        f.right.resize(std::min(f.right.size(), kContextMax));
        f.output.resize(std::min(f.output.size(), kOutputMax));
        rules.add({f.left, f.focus, f.right, f.output});
        ++count;
    }
    if (count == 0) {
        lastError = dataLineError(path, static_cast<int>(lines.size()), "no rules");
        freeTranslationRules();
        warnings.clear();
        return false;
    }
    if (!cut.empty()) warnings.push_back(cut);
    lastError.clear();
    return true;
}

bool loadExceptionWords(const std::string& path) {
    exceptions.clear();
    std::vector<DataLine> lines;
    std::string cut;
    if (!readMarkedLines(path, lines, lastError, cut)) return false;
    std::vector<std::string> notes;
    for (const DataLine& line : lines) {
        if (exceptions.size() >= kMaxExceptions) break;
        std::string text = line.text.substr(0, kExceptionLineMax);
        if (text.empty() || text[0] == ';') continue;
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        const size_t eq = text.find('=');
        if (eq == std::string::npos) {
            // Stored with a word no prepared text holds, so it never matches.
            notes.push_back(dataLineError(path, line.number, "no '=': the entry never matches"));
            exceptions.push_back({text + '|', ""});
            continue;
        }
        std::string word = text.substr(0, eq);
        std::string rest = text.substr(eq + 1);
        std::string replacement = rest.substr(0, rest.find('|'));
        if (replacement.empty()) {
            // A listed word with nothing to say for it would go silent.
            notes.push_back(dataLineError(path, line.number,
                                          "empty replacement: line skipped, the word is read "
                                          "by the rules"));
            continue;
        }
        if (word.empty())
            notes.push_back(
                dataLineError(path, line.number, "empty word: the entry never matches"));
        exceptions.push_back({std::move(word), std::move(replacement)});
    }
    if (exceptions.empty()) {
        lastError = dataLineError(path, static_cast<int>(lines.size()), "no entries");
        return false;
    }
    // Stable, so that the first of two equal words in the file is the one found.
    std::stable_sort(
        exceptions.begin(), exceptions.end(),
        [](const ExceptionWord& a, const ExceptionWord& b) { return a.word < b.word; });
    warnings.insert(warnings.end(), notes.begin(), notes.end());
    if (!cut.empty()) warnings.push_back(cut);
    lastError.clear();
    return true;
}

void freeTranslationRules() {
    rules.clear();
}

void resetTranslator() {
    freeTranslationRules();
    exceptions.clear();
    lastError.clear();
    warnings.clear();
}

const std::string& translatorError() {
    return lastError;
}

const std::vector<std::string>& translatorWarnings() {
    return warnings;
}

std::vector<std::string> translationRuleOutputs() {
    std::vector<std::string> outputs;
    std::unordered_set<std::string> seen;
    rules.forEachRule([&](const text::ContextRule& rule) {
        if (seen.insert(rule.output).second) outputs.push_back(rule.output);
    });
    return outputs;
}

namespace {

// Text preparation; with keepCedilla a ç stays one byte, for the exception lookup.
std::string prepare(std::string_view text, bool keepCedilla) {
    std::string out;
    out.reserve(text.size() + 8);
    auto unknown = [&] { out += std::string_view(" \0 ", 3); };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char code = static_cast<unsigned char>(c);
        const char before = out.empty() ? '\0' : out.back();
        const char after = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool betweenLetters = isLetter(before) || before == kCedilla || isLetter(after);
        if ((c == 'W' || c == 'w') && betweenLetters) {
            out += 'u';
        } else if ((c == 'Y' || c == 'y') &&
                   (betweenLetters ||
                    ((out.empty() || before == ' ') && (after == '\0' || after == ' ')))) {
            out += 'i';
        } else if (c == '\'' && (before == 'D' || before == 'd')) {
            // "d'água": the apostrophe is elision, not an accent
        } else if (code < 32) {
            unknown();
        } else if (keepCedilla && (code == 0xC7 || code == 0xE7)) {
            out += kCedilla;
        } else if (code >= 128) {
            const std::string_view r = accentReplacement(code);
            if (r.size() == 1 && r[0] == kUnknown)
                unknown();
            else if (r.size() == 1 && r[0] == kSelf)
                out += c;
            else
                out += r;
        } else {
            out += c;
        }
    }
    return out;
}

bool isWordCharOrCedilla(char c) {
    return isPreparedWordChar(c) || c == kCedilla;
}

}  // namespace

std::string prepareText(std::string_view text) {
    return prepare(text, false);
}

// After "eu" these words are the verb, whose stressed e or o is open, where
// the noun of the same spelling is closed ("o jogo", "eu jogo").
struct VerbAfterEu {
    std::string_view word;
    std::string_view verb;
};
constexpr VerbAfterEu kVerbsAfterEu[] = {{"jogo", "jo'go"},
                                         {"gosto", "go'sto"},
                                         {"almo\xe7o", "almo'\xe7o"},
                                         {"esfor\xe7o", "esfo'r\xe7o"},
                                         {"acordo", "aco'rdo"},
                                         {"choro", "cho'ro"},
                                         {"olho", "o'lho"},
                                         {"troco", "tro'co"},
                                         {"posto", "po'sto"},
                                         {"come\xe7o", "come'\xe7o"},
                                         {"erro", "e'rro"},
                                         {"peso", "pe'so"},
                                         {"governo", "gove'rno"},
                                         {"apelo", "ape'lo"},
                                         {"selo", "se'lo"}};

const VerbAfterEu* verbAfterEu(const std::string& previous, const std::string& word) {
    if (previous != "eu") return nullptr;
    for (const VerbAfterEu& v : kVerbsAfterEu)
        if (v.word == word) return &v;
    return nullptr;
}

std::string translateToPhonetic(std::string_view text) {
    const std::string prepared = prepare(text, true);
    std::string out;
    if (isLoneCapitalVowel(prepared)) {
        spell(std::string(1, lower(prepared[prepared.find_first_not_of(' ')])), out);
        return out;
    }
    size_t i = 0;
    std::string previous;
    while (true) {
        while (i < prepared.size() && prepared[i] == ' ') ++i;
        if (i >= prepared.size()) break;
        const char first = lower(prepared[i]);
        std::string word;
        int vowels = 0;
        bool accented = false;
        if (isLetter(first) || first == kCedilla) {
            // Runs past the word buffer continue as the next word; a ç counts
            // as the two letters the rules will read.
            size_t length = 0;
            while (i < prepared.size() && isWordCharOrCedilla(prepared[i]) &&
                   length + (prepared[i] == kCedilla ? 2 : 1) <= kMaxWord) {
                const char c = lower(prepared[i]);
                if (isVowel(c)) ++vowels;
                if (!word.empty() && isAccentMark(c) && c != '"') accented = true;
                length += c == kCedilla ? 2 : 1;
                word += c;
                ++i;
            }
        } else {
            word = first;
            ++i;
        }
        if (const VerbAfterEu* v = verbAfterEu(previous, word))
            translateWord(std::string(v->verb), vowels, true, out);
        else
            translateWord(word, vowels, accented, out);
        previous = std::move(word);
    }
    return out;
}

}  // namespace diphone
