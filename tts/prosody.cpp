/*
 * Turns normalised text into the lines MBROLA reads, using tables loaded from a prosody file and a
 * diphone list. splitPhrases tags each word or punctuation mark with a two-character key, and
 * choosePatterns turns the keys of an entry and its neighbours into a three-digit intonation
 * pattern. After phonetizeLines has spelled the words as phonemes, buildPhonemeLines adds
 * durations, pitch targets and bridges. The stages share the file-level tables, so both loaders
 * have to run first; with empty tables every word is keyed "XX", every pattern is "555" and every
 * phoneme lasts a base 100 ms.
 */
#include "tts/prosody.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/chars.h"
#include "tts/data_file.h"
#include "tts/latin1.h"

namespace tts {

namespace {

// The word is held in upper case, and the code is exactly two characters because the "[KK]text"
// entries are cut at fixed offsets.
struct Keyword {
    std::string word, code;
};
// An empty key field matches any neighbour. The pattern's three characters choose pitchTable
// entries for the start, the stressed phoneme and the end of a word; the first may be "?".
struct PatternRule {
    std::string previous, current, next, pattern;
};
// Names hold at most two characters, and ms is the length before the stress, word-length and speed
// factors apply.
struct Duration {
    std::string name;
    int ms = 100;
};

constexpr size_t kMaxDurations = 100, kMaxKeywords = 1000, kMaxPatterns = 300;
constexpr char kUnstressMark = '\xa8';

std::vector<Duration> durations;
std::vector<Keyword> keywords;  // sorted by word
std::vector<PatternRule> patterns;
// Base pitch in Hz. The entries of pitchTable are percentages of it: an entry of 120 with hertz
// 230 and a pitch factor of 1 gives 276 Hz.
int hertz = 230;
int pitchTable[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
std::vector<std::string> diphones;  // "a-b", lower case, sorted

// Succeeds when the whole trimmed text is one number that fits an int. "12x" returns false yet has
// already stored 12 in value, so callers must reset or ignore value after a failure.
bool parseInt(const std::string& text, int& value) {
    const std::string t = trimBlanks(text);
    const char* end = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), end, value);
    return ec == std::errc() && ptr == end && !t.empty();
}

// The lines of one section: after the line equal to its header, up to the next "[".
bool sectionLines(const std::vector<DataLine>& lines, const std::string& header,
                  std::vector<DataLine>& out) {
    // The first matching header counts. A repeated one begins with "[", so it closes the section
    // and does not reopen it.
    out.clear();
    bool found = false, inside = false;
    for (const DataLine& line : lines) {
        const std::string t = trimBlanks(line.text);
        if (inside && !line.text.empty() && line.text[0] == '[') inside = false;
        if (!found && text::upperCp1252(t) == header) {
            found = inside = true;
            continue;
        }
        // Kept lines are trimmed and carry their file line number for messages. Blank lines and
        // those starting with ";" or "*" are dropped, so a section can be found and still be
        // empty, which callers test separately.
        if (inside && !t.empty() && t[0] != ';' && t[0] != '*') out.push_back({line.number, t});
    }
    return found;
}

// The first entry of a name wins, so a later duplicate in the file has no effect. An unlisted name
// lasts 100 ms.
int durationOf(const std::string& name) {
    for (const Duration& d : durations)
        if (d.name == name) return d.ms;
    return 100;
}

// Touches A to Z and leaves bytes above 127 as they are; the stored diphones and the lookups both
// pass through it, so they compare alike.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The "2" belongs to names such as "r2" and "s2". A "-" is not a name character, which lets it
// separate the two halves of a pair.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '@' || c == '_' || c == '2';
}

}  // namespace

bool loadProsody(const std::string& path, std::string& error) {
    // Everything returns to its defaults before the file is read, so nothing from an earlier file
    // survives a failed read.
    durations.clear();
    keywords.clear();
    patterns.clear();
    hertz = 230;
    std::fill(std::begin(pitchTable), std::end(pitchTable), 100);
    forgetSkippedLines(path);
    std::vector<DataLine> lines, section;
    if (!readFrontEndFile(path, lines, error)) return false;
    // A whole section missing fails; a line that cannot be used is left out
    // (or cut to what its fields hold) and told.
    auto fail = [&](int line, const std::string& why) {
        // The lists are emptied and the notes on skipped lines dropped, so after a failure the
        // caller has one error to report and no half-loaded lists.
        error = dataLineError(path, line, why);
        durations.clear(), keywords.clear(), patterns.clear();
        forgetSkippedLines(path);
        return false;
    };
    auto skip = [&](int line, const std::string& why) { noteSkippedLine(path, line, why); };
    const std::string leftOut = ": line left out";
    const int lastLine = lines.empty() ? 1 : lines.back().number;

    // Headers are compared after upper-casing the line, so this literal has to be in upper-case
    // cp1252.
    if (!sectionLines(lines, "[DURA\xc7\xc3O]", section) || section.empty())
        return fail(lastLine, "Dura\xe7\xe3o dos difones errada ou ausente");
    for (const DataLine& line : section) {
        const size_t eq = line.text.find('=');
        // A line without "=" gets an empty name and is left out here, so the substr(eq + 1) below
        // runs with a real position.
        std::string name = eq == std::string::npos ? "" : trimBlanks(line.text.substr(0, eq));
        if (name.empty()) {
            // The literal is split after \xf3 because "d" is a hex digit: joined, "\xf3d" would be
            // read as one escape.
            skip(line.number,
                 "Configura\xe7\xe3o da pros\xf3"
                 "dia: fonema errado: " +
                     line.text + leftOut);
            continue;
        }
        // Tested after the name check, so an unusable line takes none of the 100 places.
        if (durations.size() == kMaxDurations) {
            skip(line.number, "more than 100 durations" + leftOut);
            continue;
        }
        if (name.size() > 2) {
            skip(line.number, "a phoneme name holds 2 characters: read as " + name.substr(0, 2));
            name.resize(2);
        }
        int ms = 0;
        if (!parseInt(line.text.substr(eq + 1), ms) || ms < 0) {
            skip(line.number,
                 "Configura\xe7\xe3o da pros\xf3"
                 "dia: fonema errado: " +
                     line.text + ": 100 ms");
            // The entry is kept with the default length; parseInt may have left a partial or
            // negative number in ms.
            ms = 100;
        }
        durations.push_back({name, ms});
    }

    if (!sectionLines(lines, "[CHAVES]", section) || section.empty())
        return fail(lastLine,
                    "Pros\xf3"
                    "dia: palavras chaves ausentes");
    for (const DataLine& line : section) {
        const size_t eq = line.text.find('=');
        const std::string word =
            eq == std::string::npos ? "" : text::upperCp1252(trimBlanks(line.text.substr(0, eq)));
        std::string code =
            eq == std::string::npos ? "" : text::upperCp1252(trimBlanks(line.text.substr(eq + 1)));
        // An entry's text begins after its two-character key.
        if (word.empty() || code.size() < 2) {
            skip(line.number,
                 "Configura\xe7\xe3o da pros\xf3"
                 "dia: chave errada: " +
                     line.text + leftOut);
            continue;
        }
        if (keywords.size() == kMaxKeywords) {
            skip(line.number, "more than 1000 keywords" + leftOut);
            continue;
        }
        if (code.size() > 2) {
            skip(line.number, "a key code holds 2 characters: read as " + code.substr(0, 2));
            code.resize(2);
        }
        keywords.push_back({word, code});
    }
    // splitPhrases searches this list by halves, so it must be sorted by word. The stable sort
    // keeps duplicates in file order, and the search lands on the first of them.
    std::stable_sort(keywords.begin(), keywords.end(),
                     [](const Keyword& a, const Keyword& b) { return a.word < b.word; });

    if (!sectionLines(lines,
                      "[PROS\xd3"
                      "DIA]",
                      section) ||
        section.empty())
        return fail(lastLine,
                    "Pros\xf3"
                    "dia: especifica\xe7\xf5"
                    "es ausentes");
    bool tableSeen = false;
    for (const DataLine& line : section) {
        // The whole line is upper-cased, so the rule keys compare equal to the keyword codes,
        // which are upper-cased too.
        const std::string text = text::upperCp1252(line.text);
        if (text.starts_with("HERTZ=")) {
            int value = 0;
            if (!parseInt(text.substr(6), value) || value <= 0)
                skip(line.number, "HERTZ is not a positive whole number" + leftOut);
            else
                hertz = value;
            continue;
        }
        if (text.starts_with("TABHERTZ=")) {
            // Set before the numbers are checked: a malformed TABHERTZ line is noted and the table
            // keeps its values, while a file with no such line fails at the end.
            tableSeen = true;
            // The added comma closes the last number like the others. A line that already ends in
            // a comma then yields an empty field and is refused.
            std::string rest = text.substr(9) + ",";
            int table[10] = {}, count = 0;
            bool good = true;
            for (size_t start = 0, comma;
                 good && (comma = rest.find(',', start)) != std::string::npos; start = comma + 1) {
                int v = 0;
                // Values go to a local table first, so a bad or eleventh number leaves pitchTable
                // untouched.
                good = count < 10 && parseInt(rest.substr(start, comma - start), v) && v >= 0;
                if (good) table[count++] = v;
            }
            if (good && count == 10)
                std::copy(std::begin(table), std::end(table), pitchTable);
            else
                skip(line.number, "TABHERTZ holds 10 whole numbers" + leftOut);
            continue;
        }
        const size_t eq = text.find('=');
        if (eq == std::string::npos) {
            skip(line.number,
                 "Configura\xe7\xe3o da pros\xf3"
                 "dia: chave errada: " +
                     line.text + leftOut);
            continue;
        }
        PatternRule rule;
        rule.pattern = trimBlanks(text.substr(eq + 1));
        const std::string keys = trimBlanks(text.substr(0, eq));
        std::string* fields[3] = {&rule.previous, &rule.current, &rule.next};
        size_t start = 0;
        bool cut = false;
        // Cuts the keys at each bar; fields that are not written stay empty and match anything.
        // With "XX|.-" the bars fall at 2 and 5 (the end), start becomes 6, past the size of 5,
        // and next stays empty.
        for (int k = 0; k < 3 && start <= keys.size(); ++k) {
            size_t bar = keys.find('|', start);
            if (bar == std::string::npos) bar = keys.size();
            *fields[k] = trimBlanks(keys.substr(start, bar - start));
            if (fields[k]->size() > 3) fields[k]->resize(3), cut = true;
            start = bar + 1;
        }
        // Digits are required because buildPhonemeLines uses them as indexes into pitchTable;
        // choosePatterns replaces a leading "?" by a digit before that.
        const std::string& pt = rule.pattern;
        const bool goodPattern =
            pt.size() == 3 && (isDigit(pt[0]) || pt[0] == '?') && isDigit(pt[1]) && isDigit(pt[2]);
        if (!goodPattern) {
            skip(line.number, "expected previous|current|next=pattern of three digits" + leftOut);
            continue;
        }
        if (patterns.size() == kMaxPatterns) {
            skip(line.number, "more than 300 patterns" + leftOut);
            continue;
        }
        // Told once the rule is sure to be kept, so a line left out for another reason is not
        // reported twice.
        if (cut) skip(line.number, "a key field holds 3 characters: read up to there");
        patterns.push_back(rule);
    }
    if (!tableSeen) return fail(lastLine, "TABHERTZ missing");
    return true;
}

bool loadDiphoneDefinitions(const std::string& path, std::string& error) {
    diphones.clear();
    forgetSkippedLines(path);
    std::vector<DataLine> lines;
    if (!readFrontEndFile(path, lines, error)) return false;
    // The pairs are gathered in a local list and moved into place once sorted, as isDiphoneDefined
    // relies on that order.
    std::vector<std::string> list;
    for (const DataLine& line : lines) {
        const std::string t = trimBlanks(line.text);
        if (t.empty() || t[0] == '!' || t[0] == '*' || t[0] == ';') continue;
        // Takes the first two runs of name characters and ignores what follows: "R2 - a" becomes
        // "r2-a". A line that begins with another character has an empty first name and is left
        // out.
        size_t i = 0;
        while (i < t.size() && isNameChar(t[i])) ++i;
        const std::string first = t.substr(0, i);
        while (i < t.size() && !isNameChar(t[i])) ++i;
        size_t j = i;
        while (j < t.size() && isNameChar(t[j])) ++j;
        const std::string second = t.substr(i, j - i);
        if (first.empty() || second.empty()) {
            noteSkippedLine(path, line.number, "expected a pair of phoneme names: line left out");
            continue;
        }
        list.push_back(lowerAscii(first + "-" + second));
    }
    std::sort(list.begin(), list.end());
    diphones = std::move(list);
    return true;
}

void freeDiphoneDefinitions() {
    diphones.clear();
}

bool isDiphoneDefined(const std::string& first, const std::string& second) {
    // With no list loaded this is false for every pair, and buildPhonemeLines then puts a bridge
    // before each phoneme.
    return std::binary_search(diphones.begin(), diphones.end(), lowerAscii(first + "-" + second));
}

std::vector<std::string> splitPhrases(const std::string& text) {
    // A text opens with a boundary, and another follows each ".", "!" or "?", so rules can match
    // the start or end of a phrase through the key "--".
    std::vector<std::string> entries{"[--]"};
    size_t p = 0;
    while (p < text.size()) {
        if (text[p] == ' ') {
            ++p;
            continue;
        }
        std::string key, token;
        // Two or more dots become one entry with the key ".-", while a single dot gets "..". If
        // neither word is a keyword, "Sim, vou..." gives [--], [XX]Sim, [,,], with its comma,
        // [XX]vou, [.-]. and [--].
        if (text[p] == '.' && p + 1 < text.size() && text[p + 1] == '.') {
            while (p < text.size() && text[p] == '.') ++p;
            key = ".-", token = ".";
        } else if (!isTextLetter(text[p])) {
            key = std::string(2, text[p]), token = std::string(1, text[p]);
            ++p;
        } else {
            const size_t start = p;
            while (p < text.size() && isTextLetter(text[p])) ++p;
            token = text.substr(start, p - start);
            // The search uses the upper-case form, but the entry keeps the word as written.
            const std::string upper = text::upperCp1252(token);
            auto hit =
                std::lower_bound(keywords.begin(), keywords.end(), upper,
                                 [](const Keyword& k, const std::string& w) { return k.word < w; });
            key = hit != keywords.end() && hit->word == upper ? hit->code : "XX";
        }
        entries.push_back("[" + key + "]" + token);
        if (token[0] == '!' || token[0] == '.' || token[0] == '?') entries.push_back("[--]");
    }
    return entries;
}

std::vector<std::string> choosePatterns(const std::vector<std::string>& entries) {
    // The key sits at offsets 1 and 2 of "[KK]text". At either end of the list the missing
    // neighbour has an empty key, which matches just the rules that leave that field empty.
    auto keyOf = [](const std::string& entry) {
        return entry.size() >= 3 ? entry.substr(1, 2) : "";
    };
    std::vector<std::string> out;
    std::string previousPattern = "555";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string prev = i > 0 ? keyOf(entries[i - 1]) : "";
        const std::string cur = keyOf(entries[i]);
        const std::string next = i + 1 < entries.size() ? keyOf(entries[i + 1]) : "";
        std::string pattern = "555";
        // The first matching rule in file order decides, so specific rules must stand before
        // general ones.
        for (const PatternRule& r : patterns) {
            if ((r.previous.empty() || r.previous == prev) &&
                (r.current.empty() || r.current == cur) && (r.next.empty() || r.next == next)) {
                pattern = r.pattern;
                break;
            }
        }
        // "?" continues from where the previous word ended.
        if (pattern[0] == '?') pattern[0] = previousPattern[2];
        // Stored after "?" is resolved, so its third character is a digit for the next entry.
        // After "573" the pattern "?42" becomes "342"; the first entry continues from "555".
        previousPattern = pattern;
        // The prefix is four characters long, "PPP|", the offset at which phonetizeLines takes the
        // word.
        out.push_back(pattern + "|" + (entries[i].size() > 4 ? entries[i].substr(4) : ""));
    }
    return out;
}

namespace {

// Rules and data files may hold any int as a duration or a pitch, so a phoneme's
// value is worked out in floating point and held to [0, ceiling]: nothing
// overflows, and MBROLA is never asked for hours of one sound.
constexpr long kLongestPhonemeMs = 10000;
constexpr long kHighestPitchHz = 2000;

// trunc(base * factor) / 100, as the phoneme lines carry it, within [0, ceiling].
long scaledPercent(double base, double factor, long ceiling) {
    const double value = std::trunc(base * factor);
    // Compared as a double before the cast, since casting a value too large for long is undefined.
    // The negated test also sends NaN to the ceiling. For 80 ms at stress 145 and factor 1, 11600
    // / 100 gives 116.
    if (!(value < static_cast<double>(ceiling) * 100)) return ceiling;
    if (value < 0) return 0;
    return static_cast<long>(value) / 100;
}

}  // namespace

std::vector<std::string> buildPhonemeLines(const PhonemeList& phonemes, double pitchFactor,
                                           double durationFactor, std::vector<Bridge>* bridges) {
    std::vector<std::string> out;
    // Speech is taken to start from silence, so the first phoneme is checked for a diphone with
    // "_".
    std::string pattern = "555", previous = "_", current;
    // wordState is 0 before the first phoneme of a word, 1 once its opening pitch is placed, 2 at
    // the stressed phoneme and 3 after it.
    int wordState = 0, stressFactor = 100;
    size_t headerLength = 0;
    auto target = [&](int position, char digit) -> std::string {
        const int value = pitchTable[digit - '0'];
        // A zero in the table means no pitch target, and the phoneme line then carries its
        // duration alone.
        if (value == 0) return {};
        const long hz = scaledPercent(value * pitchFactor, hertz, kHighestPitchHz);
        return " " + std::to_string(position) + " " + std::to_string(hz);
    };
    for (size_t i = 0; i < phonemes.size(); ++i) {
        std::string line = phonemes[i];
        // A header looks like ";573|casa": the pattern is taken out and ";casa" is passed on as a
        // comment. headerLength counts the ";" too, so it is one more than the word's length.
        if (line.size() >= 5 && line[0] == ';' && line[4] == '|') {
            pattern = line.substr(1, 3);
            line = ";" + line.substr(5);
            headerLength = line.size();
            wordState = 0;
        } else if (line.empty()) {
            // An empty line ends a word. Clearing current keeps the diphone check below from
            // running on this line, while previous still holds the word's last phoneme.
            stressFactor = 100;
            current.clear();
        } else {
            if (line[0] == '>') {
                line.erase(0, 1);
                if (!line.empty() && line[0] == kUnstressMark) line.erase(0, 1);
                // The factor stays at 145 until the word ends or an unstress mark appears, so
                // phonemes after the stressed one are lengthened too.
                stressFactor = 145;
                wordState = 2;
            } else if (line[0] == kUnstressMark) {
                line.erase(0, 1);
                stressFactor = 100;
            }
            int ms = 0;
            std::string name;
            // A pause is "_" (100 ms), "_ 250" (its own length) or a marker such as "_," or "__"
            // looked up in the durations. Each is written under the name "_".
            if (!line.empty() && line[0] == '_') {
                int explicitMs = 0;
                if (line == "_")
                    ms = 100;
                else if (line.size() > 2 && line[1] == ' ' && parseInt(line.substr(2), explicitMs))
                    ms = explicitMs;
                else
                    ms = durationOf(line);
                name = "_";
            } else {
                name = line;
                ms = durationOf(name);
                // The in after a nasal vowel ("bem", "muito") is the glide of a
                // nasal diphthong (br4 has no en-y or un-y): as short as a glide.
                if (name == "in" && i > 0) {
                    // The list still holds the stress marks, which were removed from the local
                    // copy alone, so they are skipped here. If nothing else is left, min turns
                    // npos into the size and vowel is empty.
                    const std::string& before = phonemes[i - 1];
                    const size_t from = std::min(
                        before.find_first_not_of(std::string{'>', kUnstressMark}), before.size());
                    const std::string vowel = before.substr(from);
                    if (vowel == "en" || vowel == "un") ms = std::min(ms, durationOf("y"));
                }
                // Long words hurry through their unstressed beginning.
                if (wordState < 2) {
                    // Because of the ";", these limits mean words of 13 or more characters (80%)
                    // and of 9 to 12 (90%): 100 ms becomes 90 in a nine-letter word. A word with
                    // no stressed phoneme is shortened throughout.
                    if (headerLength > 13)
                        ms = static_cast<int>(ms * 80LL / 100);
                    else if (headerLength > 9)
                        ms = static_cast<int>(ms * 90LL / 100);
                }
            }
            current = name;
            line = name + " " +
                   std::to_string(scaledPercent(static_cast<double>(ms) * stressFactor,
                                                durationFactor, kLongestPhonemeMs));
            const bool lastOfWord = i + 1 >= phonemes.size() || phonemes[i + 1].empty();
            // At most one target goes on each phoneme. A word stressed on its first phoneme goes
            // straight to state 2 and skips the opening target, and one stressed on its last gets
            // no closing target.
            if (wordState == 0) {
                line += target(50, pattern[0]);
                wordState = 1;
            } else if (wordState == 2) {
                line += target(80, pattern[1]);
                wordState = 3;
            } else if (wordState == 3 && lastOfWord) {
                line += target(50, pattern[2]);
            }
        }
        // A bridge where the voice has no diphone between two phonemes.
        if (!current.empty() && !isDiphoneDefined(previous, current)) {
            // Recorded before the push, so out.size() is the index the bridge line is about to
            // take, just ahead of the phoneme it leads to.
            if (bridges) bridges->push_back({previous, current, out.size()});
            // After "r2" a pause is preferred when the voice can end on that sound; otherwise a
            // short "y" is used if it can follow, and a pause failing that. The 50 ms are fixed
            // and do not scale with durationFactor.
            if (previous == "r2" && isDiphoneDefined("r2", "_"))
                out.push_back("_ 50");
            else if (isDiphoneDefined(previous, "y"))
                out.push_back("y 50");
            else
                out.push_back("_ 50");
        }
        // Word boundaries keep the last phoneme, so the check spans them.
        if (!line.empty() && !current.empty()) previous = current;
        out.push_back(line);
    }
    return out;
}

}  // namespace tts
