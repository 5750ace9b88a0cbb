// Compares the front end's br4 phonemes with espeak-ng pt-br on the game's own
// words and on a sample of a word list: whole-word agreement in a broad
// alphabet (tools/vozcheck's) and in a strict one (strict_phonemes.h), stress
// on the same vowel, and the quality (open or closed) of a stressed e or o.
// Words where espeak-ng is wrong are judged by a reviewed table of overrides
// instead, and the report says how many were used. Every word is judged by the
// lines MBROLA is given, so a bridge the prosody adds is a sound like any other;
// the bridges in the game's texts are counted. The reviewed pronunciation table
// judges the front end and espeak-ng item by item, per kind.
//
//   velnacheck [--data DIR] [--texts FILE] [--words FILE] [--sample N] [--show N]
//              [--overrides FILE] [--reviewed FILE] [--table-only 1] [--say WORD...]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/pipe_process.h"
#include "text/chars.h"
#include "text/cp1252.h"
#include "tools/velnacheck/mbrola_lines.h"
#include "tools/velnacheck/reviewed_table.h"
#include "tools/velnacheck/strict_phonemes.h"
#include "tools/vozcheck/broad_phonemes.h"
#include "tts/engine.h"
#include "tts/latin1.h"
#include "tts/normalize.h"
#include "tts/prosody.h"
#include "tts/rules.h"
#include "tts/stress.h"
#include "tts/word_lists.h"

namespace {

// One word in the broad alphabet. The stress is an index among vowels and not among sounds, so a
// consonant or glide that the two sides write differently doesn't shift it.
struct Sounds {
    BroadSounds broad;
    int stressedVowel = -1;    // index among the vowels
    char stressedQuality = 0;  // 'o' open, 'c' closed, for a stressed e or o
};

bool isVowelSound(const std::string& s) {
    // Looks at the first character only, so nasal vowels count. E and O are missing because
    // fromBr4 has already folded "ee" and "oo" to e and o.
    return !s.empty() && std::string_view("a6eiou").find(s[0]) != std::string_view::npos;
}

// br4 names of a word to the broad alphabet, t and d before i said tS and dZ.
Sounds fromBr4(const std::vector<std::string>& names) {
    static const std::map<std::string, std::string> kMap = {
        {"@", "6"},   {"an", "6~"}, {"ee", "e"}, {"en", "e~"}, {"in", "i~"}, {"oo", "o"},
        {"on", "o~"}, {"un", "u~"}, {"y", "j"},  {"m2", "w"},  {"rr", "X"},  {"h", "X"},
        {"r2", "r"},  {"s2", "s"},  {"x", "S"},  {"j", "Z"},   {"lh", "L"},  {"nh", "J"}};
    Sounds out;
    int vowels = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string n = names[i];
        const bool stressed = !n.empty() && n[0] == '>';
        if (stressed) n.erase(0, 1);
        const auto hit = kMap.find(n);
        std::string b = hit == kMap.end() ? n : hit->second;
        const std::string next = i + 1 < names.size() ? names[i + 1] : "";
        const std::string nextName = !next.empty() && next[0] == '>' ? next.substr(1) : next;
        if ((b == "t" || b == "d") && (nextName == "i" || nextName == "in" || nextName == "y"))
            b = b == "t" ? "tS" : "dZ";
        // br4 has no dZ or L: d before j is espeak's dZ, and l before the glide
        // y is the lj that espeak writes for lh (the broad form's L).
        if ((n == "d" && nextName == "j") || (n == "l" && nextName == "y")) {
            out.broad.push_back(n == "d" ? "dZ" : "L");
            ++i;
            continue;
        }
        // "ão": the nasal glide after @ nasalises it
        if (n == "m2" && !out.broad.empty() && out.broad.back() == "6") out.broad.back() = "6~";
        // "em", "muito": the in of en-in and un-in is the glide of the nasal diphthong
        if (n == "in" && i > 0 &&
            (names[i - 1] == "en" || names[i - 1] == ">en" || names[i - 1] == "un" ||
             names[i - 1] == ">un"))
            b = "j";
        if (stressed && isVowelSound(b)) {
            out.stressedVowel = vowels;
            if (n == "ee" || n == "oo") out.stressedQuality = 'o';
            if (n == "e" || n == "o") out.stressedQuality = 'c';
        }
        if (isVowelSound(b)) ++vowels;
        out.broad.push_back(b);
    }
    // As in the broad alphabet, a nasal vowel before m, n or nh is not told
    // apart from an oral one, and a nasal e before a consonant has no glide.
    for (size_t i = 0; i + 2 < out.broad.size(); ++i)
        if (out.broad[i] == "e~" && out.broad[i + 1] == "j" && out.broad[i + 2] != "j" &&
            !isVowelSound(out.broad[i + 2]) && out.broad[i + 2] != "w")
            out.broad.erase(out.broad.begin() + static_cast<long>(i) + 1);
    for (size_t i = 0; i + 1 < out.broad.size(); ++i) {
        const std::string& next = out.broad[i + 1];
        if (isVowelSound(out.broad[i]) && out.broad[i].back() == '~' &&
            (next == "m" || next == "n" || next == "J"))
            out.broad[i].pop_back();
    }
    return out;
}

Sounds fromEspeak(const std::string& m) {
    Sounds out;
    out.broad = broadFromEspeak(m, false);
    // The vowel after the primary stress mark, counted as the broad form counts.
    const size_t mark = m.find('\'');
    if (mark != std::string::npos) {
        // A vowel after the prefix keeps its last w a glide, as in the whole word.
        const BroadSounds before = broadFromEspeak(m.substr(0, mark) + "a", false);
        // The added "a" stands in for the stressed vowel and is counted too, hence the minus one:
        // a prefix with two vowels gives 3 - 1 = 2.
        out.stressedVowel =
            static_cast<int>(std::count_if(before.begin(), before.end(), isVowelSound)) - 1;
        // The first vowel after the mark decides. Consonants and glides in between are passed
        // over.
        for (size_t i = mark + 1; i < m.size(); ++i) {
            const char c = m[i];
            if (c == 'E' || c == 'O') {
                out.stressedQuality = 'o';
                break;
            }
            if (c == 'e' || c == 'o') {
                out.stressedQuality = 'c';
                break;
            }
            // Another vowel carries the stress, so the quality stays 0 and compare leaves it out
            // of the quality count.
            if (std::string_view("aiu&IU").find(c) != std::string_view::npos) break;
        }
    }
    return out;
}

std::vector<std::string> espeakLines(const std::vector<std::string>& words) {
    std::vector<std::string> result;
    for (size_t start = 0; start < words.size(); start += 400) {
        const size_t end = std::min(words.size(), start + 400);
        std::string input;
        for (size_t i = start; i < end; ++i) input += text::cp1252ToUtf8(words[i]) + ".\n";
        platform::PipedRun r;
        std::string error;
        std::vector<std::string> lines;
        if (platform::runPiped({"espeak-ng", "-q", "-x", "-v", "pt-br"}, input, r, error) &&
            r.exitStatus == 0) {
            size_t pos = 0;
            while (pos < r.out.size()) {
                size_t nl = r.out.find('\n', pos);
                if (nl == std::string::npos) nl = r.out.size();
                std::string line = r.out.substr(pos, nl - pos);
                line.erase(0, line.find_first_not_of(' '));
                if (!line.empty()) lines.push_back(line);
                pos = nl + 1;
            }
        }
        if (lines.size() != end - start) lines.assign(end - start, "");
        result.insert(result.end(), lines.begin(), lines.end());
    }
    return result;
}

// What MBROLA is given for a cp1252 text, read back with the stress of the
// phoneme list the lines were built from.
MbrolaSaid velnaSaid(const std::string& text) {
    const std::vector<std::string> lines = tts::velnaPhonemeLines(text);
    const tts::PhonemeList phonemes =
        tts::phonetizeLines(tts::choosePatterns(tts::splitPhrases(tts::normalizeText(text))));
    return readMbrolaLines(lines, phonemes);
}

// The br4 names of one word as MBROLA receives them, bridges included.
std::vector<std::string> wordNames(const std::string& word) {
    return velnaSaid(word).names;
}

bool loadVelnaData(const std::string& data, std::string& error) {
    const tts::EngineFiles f = tts::velnaFilesIn(data);
    return tts::loadPronunciationRules(f.rules, error) &&
           tts::loadExceptionList(f.exceptions, error) &&
           tts::loadAbbreviations(f.abbreviations, error) && tts::loadProsody(f.prosody, error) &&
           tts::loadDiphoneDefinitions(f.definitions, error);
}

void judgeTable(const std::vector<ReviewedItem>& items, size_t show) {
    TableFigures velna, espeak;
    size_t bridges = 0, bridged = 0, unaligned = 0;
    for (const ReviewedItem& item : items) {
        const MbrolaSaid said = velnaSaid(text::utf8ToCp1252(item.text));
        tallyItem(velna, item, said.said, said.stressRead);
        bridges += said.bridges;
        if (said.bridges) ++bridged;
        if (!said.stressRead) ++unaligned;
        tallyItem(espeak, item, saidFromEspeak(espeakText(item.text)));
    }
    std::fputs(
        reportTable("reviewed table, Velna (the lines MBROLA is given)", velna, show).c_str(),
        stdout);
    std::printf("  bridges: %zu, in %zu items; stress not read (lines apart from the list): %zu\n",
                bridges, bridged, unaligned);
    std::fputs(reportTable("reviewed table, espeak-ng pt-br", espeak, show).c_str(), stdout);
}

// Bridges in the game's texts: how many, in how many texts, between which names.
void countBridges(const std::vector<std::string>& texts, size_t show) {
    size_t bridges = 0, textsWithOne = 0;
    std::map<std::string, size_t> pairs;
    for (const std::string& t : texts) {
        const MbrolaSaid said = velnaSaid(t);
        bridges += said.bridges;
        if (said.bridges) ++textsWithOne;
        for (const std::string& b : said.bridged) ++pairs[b];
    }
    std::printf("bridges in the game texts: %zu, in %zu of %zu texts\n", bridges, textsWithOne,
                texts.size());
    std::vector<std::pair<size_t, std::string>> sorted;
    for (const auto& [k, n] : pairs) sorted.push_back({n, k});
    std::sort(sorted.rbegin(), sorted.rend());
    for (size_t i = 0; i < sorted.size() && (show == 0 || i < show); ++i)
        std::printf("    %4zu  %s\n", sorted[i].first, sorted[i].second.c_str());
}

// Running totals of one word set. Each agreed count has its own compared count, because stress and
// quality can't be judged for every word; broad and strict share one.
struct Tally {
    size_t compared = 0, agreed = 0, strictAgreed = 0, stressCompared = 0, stressAgreed = 0,
           qualityCompared = 0, qualityAgreed = 0, overridesUsed = 0;
    // "ours | theirs" of the first differing sound, broad and strict
    std::map<std::string, size_t> differences, strictDifferences;
    // Lines to print on request, in word order, with broad, strict, stress and quality notes
    // mixed.
    std::vector<std::string> listed;
};

// A word where espeak-ng is wrong, with the br4 names we were reviewed to say.
using Overrides = std::map<std::string, std::string>;  // cp1252 word -> names

// "word<TAB>names<TAB>why" lines, UTF-8; "#" begins a comment.
bool loadOverrides(const std::string& path, Overrides& table, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    // The count rises for blank and comment lines as well, so the number in the error is the real
    // line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        const size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        // All three fields are required, and the reason may not be empty. The first bad line ends
        // loading.
        if (tab == std::string::npos || tab2 == std::string::npos || tab2 + 1 >= line.size()) {
            error = path + ":" + std::to_string(number) + ": word<TAB>names<TAB>why expected";
            return false;
        }
        // Keys are turned into cp1252 because compare looks up words in that encoding. A word
        // listed twice keeps its last entry.
        table[text::utf8ToCp1252(line.substr(0, tab))] = line.substr(tab + 1, tab2 - tab - 1);
    }
    return true;
}

std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    // A dash stands for the side that ended first: "k a" against "k a w" gives "- | w".
    return (k < a.size() ? a[k] : "-") + " | " + (k < b.size() ? b[k] : "-");
}

// This is also the spelling an override must have: single blanks, with the ">" marks kept, since
// compare tests the whole string.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
    return s;
}

void compare(const std::vector<std::string>& words, const Overrides& overrides, Tally& t) {
    const std::vector<std::string> espeak = espeakLines(words);
    for (size_t i = 0; i < words.size(); ++i) {
        if (espeak[i].empty() || espeak[i].find(' ') != std::string::npos) continue;
        const std::vector<std::string> names = wordNames(words[i]);
        const Sounds mine = fromBr4(names);
        if (mine.broad.empty()) continue;
        const auto reviewed = overrides.find(words[i]);
        if (reviewed != overrides.end()) {
            if (reviewed->second == joined(names)) {
                // espeak-ng is wrong here; we say what was reviewed.
                ++t.compared, ++t.agreed, ++t.strictAgreed, ++t.overridesUsed;
                if (mine.stressedVowel >= 0) ++t.stressCompared, ++t.stressAgreed;
                if (mine.stressedQuality) ++t.qualityCompared, ++t.qualityAgreed;
                continue;
            }
            t.listed.push_back("stale override: " + text::cp1252ToUtf8(words[i]) + "\t" +
                               joined(names) + "\t| reviewed " + reviewed->second);
        }
        const Sounds theirs = fromEspeak(espeak[i]);
        ++t.compared;
        if (mine.broad == theirs.broad)
            ++t.agreed;
        else {
            ++t.differences[firstDifference(mine.broad, theirs.broad)];
            t.listed.push_back(text::cp1252ToUtf8(words[i]) + "\t" + joinSounds(mine.broad) +
                               "\t| " + joinSounds(theirs.broad) + "\t" + espeak[i]);
        }
        const StrictSounds strictMine = strictFromBr4(names);
        const StrictSounds strictTheirs = strictFromEspeak(espeak[i]);
        if (strictMine == strictTheirs)
            ++t.strictAgreed;
        else {
            ++t.strictDifferences[firstDifference(strictMine, strictTheirs)];
            t.listed.push_back("strict: " + text::cp1252ToUtf8(words[i]) + "\t" +
                               joinSounds(strictMine) + "\t| " + joinSounds(strictTheirs) + "\t" +
                               espeak[i]);
        }
        const bool unstressed = tts::isUnstressedWord(text::upperCp1252(words[i]));
        if (!unstressed && mine.stressedVowel >= 0 && theirs.stressedVowel >= 0) {
            ++t.stressCompared;
            if (mine.stressedVowel == theirs.stressedVowel)
                ++t.stressAgreed;
            else
                t.listed.push_back("stress: " + text::cp1252ToUtf8(words[i]) + "\t" + espeak[i]);
            if (mine.stressedVowel == theirs.stressedVowel && mine.stressedQuality &&
                theirs.stressedQuality) {
                ++t.qualityCompared;
                if (mine.stressedQuality == theirs.stressedQuality)
                    ++t.qualityAgreed;
                else
                    t.listed.push_back("quality: " + text::cp1252ToUtf8(words[i]) + "\t" +
                                       espeak[i]);
            }
        }
    }
}

double pct(size_t a, size_t b) {
    // An empty set gives 0 and avoids a division by zero.
    return b ? 100.0 * double(a) / double(b) : 0;
}

void printCommonest(const char* what, const std::map<std::string, size_t>& differences) {
    std::vector<std::pair<size_t, std::string>> diffs;
    // Count first and text second, so that sorting the pairs orders them by count.
    for (const auto& [k, n] : differences) diffs.push_back({n, k});
    // Reverse iterators put the largest count first; equal counts come in reverse order of their
    // text.
    std::sort(diffs.rbegin(), diffs.rend());
    std::printf("  commonest %s differences (first differing sound):\n", what);
    for (size_t i = 0; i < diffs.size() && i < 10; ++i)
        std::printf("    %4zu  ours %s espeak-ng\n", diffs[i].first, diffs[i].second.c_str());
}

void report(const char* what, const Tally& t, size_t show) {
    std::printf("%s: %zu words compared, %zu of them by a reviewed override\n", what, t.compared,
                t.overridesUsed);
    std::printf(
        "  broad agreement %.2f %%, strict %.2f %%, stress %.2f %% of %zu,"
        " stressed e/o quality %.2f %% of %zu\n",
        pct(t.agreed, t.compared), pct(t.strictAgreed, t.compared),
        pct(t.stressAgreed, t.stressCompared), t.stressCompared,
        pct(t.qualityAgreed, t.qualityCompared), t.qualityCompared);
    printCommonest("broad", t.differences);
    printCommonest("strict", t.strictDifferences);
    // A show of 0, the default, prints none of the words.
    for (size_t i = 0; i < t.listed.size() && i < show; ++i)
        std::printf("      %s\n", t.listed[i].c_str());
}

std::vector<std::string> lettersRuns(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    // The added blank closes a run that reaches the end of the line, which would otherwise be
    // lost.
    for (char c : line + " ") {
        if (tts::isTextLetter(c))
            w += c;
        else {
            // Single letters are left out, so a line such as "a casa" gives only "casa".
            if (w.size() >= 2) words.push_back(w);
            w.clear();
        }
    }
    return words;
}

const char* kHelp =
    "usage: velnacheck [--data DIR] [--texts FILE] [--words FILE] [--sample N] [--show N]\n"
    "                  [--overrides FILE] [--reviewed FILE] [--table-only 1] [--say WORD...]\n"
    "Compares the front end's br4 phonemes with espeak-ng -v pt-br, word by word, on the\n"
    "game's texts and on every Nth word of the word list (--sample, 10 by default).\n"
    "  broad   the same sounds in tools/vozcheck's broad alphabet, which folds open and\n"
    "          closed e and o together and drops the nasal colour of a vowel before m or n\n"
    "  strict  the same sounds with no folding: every sound of either notation has its\n"
    "          own symbol, so e/E, o/O, a/6, an oral and a nasal vowel (before m or n too),\n"
    "          a glide and a vowel, the tap, strong and coda r, l and w all count; only\n"
    "          two spellings of one sound are made one (espeak eIN before a consonant and\n"
    "          br4 en, br4 t and d before i and espeak tS and dZ, espeak lj and br4 l y)\n"
    "  stress  the stressed vowel is the same one\n"
    "  e/o     a stressed e or o has the same quality, open or closed\n"
    "Words in the overrides table (word, br4 names, why: espeak-ng is wrong there) are\n"
    "judged against the reviewed names instead; the count used is reported.\n"
    "Every word is judged by the lines MBROLA is given: a bridge the prosody adds\n"
    "(y, or a gap _ inside a word) is a sound of the word; the game texts' bridges\n"
    "are counted. --reviewed names the reviewed pronunciation table (kind, text,\n"
    "expected sounds, reason): the front end and espeak-ng are judged on each item\n"
    "and the percent right is given per kind, with the wrong items listed (--show N\n"
    "of each kind, all with 0). --table-only 1 judges the table and counts the\n"
    "bridges only.\n"
    "--show N lists N of the words that differ; --say WORD... prints the front end's\n"
    "br4 names of the words (with the data given before it), for the overrides table.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string data = KIRANO_VELNA_DIR, texts = KIRANO_GAME_TEXTS,
                list = "/usr/share/dict/brazilian", overridesPath = KIRANO_VELNA_OVERRIDES,
                reviewedPath = KIRANO_REVIEWED_TABLE;
    size_t sample = 10, show = 0;
    bool tableOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--say") {  // our names of the words that follow, for reviewing
            std::string error;
            if (!loadVelnaData(data, error)) {
                std::fprintf(stderr, "velnacheck: %s\n", error.c_str());
                return 1;
            }
            for (++i; i < argc; ++i) {
                const MbrolaSaid said = velnaSaid(text::utf8ToCp1252(argv[i]));
                std::printf("%s\t%s\t%s\n", argv[i], joined(said.names).c_str(),
                            showSaid(said.said).c_str());
            }
            return 0;
        }
        if (a == "--help" || a == "-h" || i + 1 >= argc) {
            std::fputs(kHelp, a == "--help" || a == "-h" ? stdout : stderr);
            return a == "--help" || a == "-h" ? 0 : 2;
        }
        const std::string v = argv[++i];
        if (a == "--data")
            data = v;
        else if (a == "--texts")
            texts = v;
        else if (a == "--words")
            list = v;
        else if (a == "--sample")
            sample = std::stoul(v);
        else if (a == "--show")
            show = std::stoul(v);
        else if (a == "--overrides")
            overridesPath = v;
        else if (a == "--reviewed")
            reviewedPath = v;
        else if (a == "--table-only")
            tableOnly = v != "0";
        else {
            std::fputs(kHelp, stderr);
            return 2;
        }
    }
    std::string error;
    if (!loadVelnaData(data, error)) {
        std::fprintf(stderr, "velnacheck: %s\n", error.c_str());
        return 1;
    }
    std::vector<ReviewedItem> items;
    if (!reviewedPath.empty() && !readReviewedItems(reviewedPath, items, error)) {
        std::fprintf(stderr, "velnacheck: %s\n", error.c_str());
        return 1;
    }
    Overrides overrides;
    if (!loadOverrides(overridesPath, overrides, error)) {
        std::fprintf(stderr, "velnacheck: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> game, gameTexts;
    {
        std::ifstream in(texts, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != ';') {
                gameTexts.push_back(line);
                for (const std::string& w : lettersRuns(line)) game.push_back(w);
            }
        std::sort(game.begin(), game.end());
        game.erase(std::unique(game.begin(), game.end()), game.end());
    }
    if (!items.empty()) judgeTable(items, show);
    countBridges(gameTexts, show);
    if (tableOnly) return 0;
    Tally t;
    compare(game, overrides, t);
    report("game texts", t, show);
    std::vector<std::string> sampled;
    {
        std::ifstream in(list, std::ios::binary);
        std::string line;
        for (size_t n = 0; std::getline(in, line); ++n) {
            const std::string w = text::utf8ToCp1252(line);
            if (n % sample == 0 && w.size() >= 2 && lettersRuns(w).size() == 1 &&
                lettersRuns(w)[0] == w)
                sampled.push_back(w);
        }
    }
    Tally s;
    compare(sampled, overrides, s);
    report("word list sample", s, show);
    return 0;
}
