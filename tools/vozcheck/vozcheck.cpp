// Checks the unit voice against a word list and the game's own texts:
//  (a) coverage: the share of words whose every unit is in the database;
//  (b) agreement with espeak-ng's pt-br phonemes: broad sounds (open and
//      closed e and o folded, and the loose folds), stress on the same vowel,
//      the open or closed quality of a stressed e or o (never folded), and a
//      strict figure where the sounds without the loose folds, the stress and
//      the quality all agree; the disagreements by kind, commonest first.
// Words of the reviewed table (the game's catalogue) marked "espeak-ng wrong"
// count as agreeing when the translator says them as reviewed. The reviewed
// pronunciation table (--table) judges the unit voice and espeak-ng item by
// item, per kind: the voice by the units it plays, read back into the strict
// alphabet (tools/vozcheck/unit_sounds.h); an item with a unit the database
// cannot play is wrong; items with digits or signs, which the built-in path
// says with number-word and character clips, are not judged by sounds: a number
// of up to six digits (a noun after it or not) is judged by the words its clips
// say against the words the table gives it ("# 1234 = mil duzentos e ...").
//
//   vozcheck [--data DIR] [--words FILE] [--texts FILE] [--reviewed FILE]
//            [--sample N] [--kinds N] [--show N] [--espeak PROGRAM]
//            [--catalogue 1] [--table FILE] [--table-only 1] [--table-show N]
//            [--word WORD ...]
// DIR holds regras.rgr, portug.exc, DIFONES2.IND. Every Nth word of the list
// (default 10) is compared with espeak-ng, which is slow; coverage uses all.
// --kinds lists that many kinds of disagreement (default 10) with --show words
// of each; --catalogue prints each game word with its phonetic string and
// espeak-ng's reading instead of the figures.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "diphone/rule_file.h"
#include "diphone/translator.h"
#include "diphone/unit_index.h"
#include "platform/pipe_process.h"
#include "text/chars.h"
#include "text/cp1252.h"
#include "text/noun_gender.h"
#include "text/number_words.h"
#include "text/units.h"
#include "tools/velnacheck/reviewed_table.h"
#include "tools/vozcheck/agreement.h"
#include "tools/vozcheck/broad_phonemes.h"
#include "tools/vozcheck/unit_sounds.h"

using namespace diphone;

namespace {

struct Options {
    std::string data = KIRANO_VOICE_DIR;
    std::string words = "/usr/share/dict/brazilian";
    std::string texts = KIRANO_GAME_TEXTS;
    std::string reviewed = KIRANO_REVIEWED;
    std::string table = KIRANO_REVIEWED_TABLE;
    bool tableOnly = false;
    size_t tableShow = 0;  // wrong items listed per kind, 0 for all
    std::string espeak = "espeak-ng";
    size_t sample = 10;
    size_t kinds = 10;
    size_t show = 3;
    bool catalogue = false;
    std::vector<std::string> single;
};

struct Tally {
    size_t words = 0, covered = 0;
    std::map<std::string, size_t> missingUnits;
    AgreementFigures agreement;
};

ReviewedTable reviewedTable;

std::set<std::string> indexNames;

using text::isWordByte;

// The words of a cp1252 text, as speakText hands letter runs to the translator.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (const char c : text + " ") {
        if (isWordByte(static_cast<unsigned char>(c)))
            w += c;
        else if (!w.empty())
            words.push_back(w), w.clear();
    }
    return words;
}

bool covered(const std::string& phonetic, Tally& t) {
    bool all = true;
    for (const PlannedUnit& u : planPhonetic(phonetic)) {
        if (u.name[0] != '$') continue;  // letter clips live in the letters folder
        const std::string key = unitKey(u.name);
        if (!indexNames.count(key)) {
            ++t.missingUnits[key];
            all = false;
        }
    }
    return all;
}

// espeak-ng's mnemonics for each word, one line each; empty on failure.
std::vector<std::string> espeakWords(const Options& o, const std::vector<std::string>& words) {
    std::vector<std::string> result;
    constexpr size_t kChunk = 400;
    for (size_t start = 0; start < words.size(); start += kChunk) {
        const size_t end = std::min(words.size(), start + kChunk);
        std::string input;
        for (size_t i = start; i < end; ++i) input += text::cp1252ToUtf8(words[i]) + ".\n";
        platform::PipedRun r;
        std::string error;
        if (!platform::runPiped({o.espeak, "-q", "-x", "-v", "pt-br"}, input, r, error) ||
            r.exitStatus != 0) {
            std::fprintf(stderr, "vozcheck: %s\n", error.empty() ? r.err.c_str() : error.c_str());
            return {};
        }
        std::vector<std::string> lines;
        size_t pos = 0;
        while (pos < r.out.size()) {
            size_t nl = r.out.find('\n', pos);
            if (nl == std::string::npos) nl = r.out.size();
            std::string line = r.out.substr(pos, nl - pos);
            line.erase(0, line.find_first_not_of(' '));
            if (!line.empty()) lines.push_back(line);
            pos = nl + 1;
        }
        // A word espeak splits or drops would shift every later line: mark the chunk unknown.
        if (lines.size() != end - start) lines.assign(end - start, "");
        result.insert(result.end(), lines.begin(), lines.end());
    }
    return result;
}

void compare(const Options& o, const std::vector<std::string>& words,
             const std::vector<std::string>& phonetic, Tally& t) {
    const std::vector<std::string> mnemonics = espeakWords(o, words);
    for (size_t i = 0; i < words.size() && i < mnemonics.size(); ++i) {
        if (mnemonics[i].empty()) continue;
        // A lone letter is read by espeak-ng as the letter's name.
        if (words[i].size() < 2) continue;
        tallyWord(t.agreement, words[i], phonetic[i], mnemonics[i], &reviewedTable);
    }
}

void check(const Options& o, const std::vector<std::string>& words, size_t sampleEvery, Tally& t) {
    std::vector<std::string> sampled, sampledPhonetic;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string phonetic = translateToPhonetic(words[i]);
        ++t.words;
        if (covered(phonetic, t)) ++t.covered;
        if (sampleEvery && i % sampleEvery == 0)
            sampled.push_back(words[i]), sampledPhonetic.push_back(phonetic);
    }
    compare(o, sampled, sampledPhonetic, t);
}

// Whether the built-in path says the whole text with units: letters, blanks and
// the punctuation it pauses on, and no digit or other sign (those are clips).
bool saidWithUnits(const std::string& cp1252) {
    for (const char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (!isWordByte(b) && std::string_view(" .,;:!?-").find(c) == std::string_view::npos)
            return false;
        if (b >= '0' && b <= '9') return false;
    }
    return true;
}

// The unit voice's sounds of a text: each run of words as the built-in path
// hands it to the translator, and a "?" where a unit cannot be played.
SaidSounds unitVoiceSaid(const std::string& cp1252, std::string& unplayable) {
    SaidSounds said;
    const auto exists = [](const std::string& name) { return indexNames.count(unitKey(name)) > 0; };
    std::string run;
    const auto flush = [&] {
        if (run.find_first_not_of(' ') == std::string::npos) return run.clear();
        const std::string phonetic = translateToPhonetic(run);
        for (const SaidSound& s : saidFromPhonetic(phonetic)) said.push_back(s);
        const std::string missing = unplayableUnits(phonetic, exists);
        if (!missing.empty()) {
            unplayable += (unplayable.empty() ? "" : " ") + missing;
            said.push_back({"?", false});
        }
        run.clear();
    };
    for (const char c : cp1252) {
        if (c == ' ' || isWordByte(static_cast<unsigned char>(c)))
            run += c;
        else
            flush();
    }
    flush();
    return said;
}

// Lower case, accents and marks away (the clips' names write "tres"), one blank
// between words.
std::string folded(const std::string& utf8) {
    std::string out;
    for (const char c : text::utf8ToCp1252(utf8)) {
        const auto b = static_cast<unsigned char>(c);
        static const std::string_view kFrom =
            "\xe0\xe1\xe2\xe3\xe7\xe8\xe9\xea\xec\xed\xf2\xf3\xf4\xf5\xf9\xfa\xfc";
        static const std::string_view kTo = "aaaaceeeiioooouuu";
        const char lower = static_cast<char>(b >= 'A' && b <= 'Z'     ? b + 32
                                             : b >= 0xC0 && b <= 0xDE ? b + 32
                                                                      : b);
        const size_t at = kFrom.find(lower);
        const char plain = at == std::string_view::npos ? lower : kTo[at];
        if (plain == ' ' && (out.empty() || out.back() == ' ')) continue;  // one blank between
        out += plain;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The built-in path says a number of up to six digits with the number-word
// clips of the words text::numberWords gives it (speech::numberToWords names
// its clips with them), in the feminine before a feminine noun it counts, and
// the words after it with units, a unit of letters by its name: an item that
// is such a number, a noun or unit after it or not, is judged by those words.
void judgeNumberWords(const std::vector<ReviewedItem>& items, size_t show) {
    KindFigures f;
    for (const ReviewedItem& item : items) {
        if (item.words.empty()) continue;
        const std::string& t = item.text;
        size_t digits = 0;
        while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
        if (digits == 0 || digits > 6 || t[0] == '0') continue;
        const std::string rest = t.substr(digits);
        if (!rest.empty() && (rest[0] != ' ' || !saidWithUnits(text::utf8ToCp1252(rest)) ||
                              rest.find_first_of(".,;:!?-") != std::string::npos))
            continue;
        const uint64_t value = std::stoull(t.substr(0, digits));
        std::string after = text::utf8ToCp1252(rest);
        // The gender is read from the text as written, before a unit is named.
        const std::string words = text::feminineNounFollows(after, value == 1)
                                      ? text::numberWords(value, text::kPortugueseNumberWords,
                                                          text::kPortugueseFeminineNumberWords)
                                      : text::numberWords(value, text::kPortugueseNumberWords);
        size_t unitLength = 0;
        if (const text::UnitName* unit = text::unitAt(after, unitLength);
            unit && std::all_of(unit->sign.begin(), unit->sign.end(), [](char c) {
                return text::isAsciiLetter(static_cast<uint8_t>(c));
            }))
            after =
                std::string(" ") + (value == 1 ? unit->one : unit->many) + after.substr(unitLength);
        const std::string said = text::cp1252ToUtf8(words + after);
        ++f.items;
        if (folded(said) == folded(item.words))
            ++f.right;
        else
            f.wrong.push_back(t + "\t" + said + "\t| " + item.words);
    }
    std::printf(
        "reviewed table, the built-in path's number words (the clips it plays): %zu items, %.2f %% "
        "right\n",
        f.items,
        f.items ? 100.0 * static_cast<double>(f.right) / static_cast<double>(f.items) : 0.0);
    for (size_t i = 0; i < f.wrong.size() && (show == 0 || i < show); ++i)
        std::printf("      %s\n", f.wrong[i].c_str());
}

void judgeTable(const Options& o) {
    std::vector<ReviewedItem> items;
    std::string error;
    if (!readReviewedItems(o.table, items, error)) {
        std::fprintf(stderr, "vozcheck: %s\n", error.c_str());
        return;
    }
    TableFigures voice, espeak;
    std::map<std::string, size_t> clipped;  // kind -> items said with clips
    for (const ReviewedItem& item : items) {
        tallyItem(espeak, item, saidFromEspeak(espeakText(item.text, o.espeak)));
        const std::string text = text::utf8ToCp1252(item.text);
        if (!saidWithUnits(text)) {
            ++clipped[item.kind];
            continue;
        }
        std::string unplayable;
        tallyItem(voice, item, unitVoiceSaid(text, unplayable));
    }
    std::fputs(
        reportTable("reviewed table, unit voice (the units it plays)", voice, o.tableShow).c_str(),
        stdout);
    std::string c;
    for (const auto& [kind, n] : clipped) c += " " + kind + " " + std::to_string(n);
    std::printf("  not judged, said with number-word or character clips:%s\n", c.c_str());
    judgeNumberWords(items, o.tableShow);
    std::fputs(reportTable("reviewed table, espeak-ng pt-br", espeak, o.tableShow).c_str(), stdout);
}

double percent(size_t part, size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void report(const char* what, const Options& o, const Tally& t) {
    std::printf("%s: %zu words\n", what, t.words);
    std::printf("  (a) coverage: %.2f %% of the words have every unit in the database\n",
                percent(t.covered, t.words));
    std::vector<std::pair<size_t, std::string>> missing;
    for (const auto& [name, count] : t.missingUnits) missing.push_back({count, name});
    std::sort(missing.rbegin(), missing.rend());
    for (size_t i = 0; i < missing.size() && i < 10; ++i)
        std::printf("      missing %s in %zu words\n", missing[i].second.c_str(), missing[i].first);
    const AgreementFigures& a = t.agreement;
    std::printf("  (b) agreement with espeak-ng pt-br, %zu words compared:\n", a.compared);
    std::printf("      broad %.2f %%, strict %.2f %%\n", percent(a.broad, a.compared),
                percent(a.strict, a.compared));
    std::printf("      stress %.2f %% of %zu, stressed e/o quality %.2f %% of %zu\n",
                percent(a.stressAgreed, a.stressCompared), a.stressCompared,
                percent(a.qualityAgreed, a.qualityCompared), a.qualityCompared);
    std::printf(
        "      reviewed overrides used: %zu; words that differ from the reviewed table: %zu\n",
        a.overridesUsed, a.reviewedDiffer);
    const auto kinds = commonestDisagreements(a);
    for (size_t i = 0; i < kinds.size() && i < o.kinds; ++i) {
        std::printf("    %5zu  %s (ours | espeak-ng)\n", kinds[i].second.size(),
                    kinds[i].first.c_str());
        for (size_t k = 0; k < kinds[i].second.size() && k < o.show; ++k)
            std::printf("             %s\n", kinds[i].second[k].c_str());
    }
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vozcheck: missing value after %s\n", a.c_str());
            return false;
        }
        const std::string v = argv[++i];
        if (a == "--data")
            o.data = v;
        else if (a == "--words")
            o.words = v;
        else if (a == "--texts")
            o.texts = v;
        else if (a == "--espeak")
            o.espeak = v;
        else if (a == "--sample")
            o.sample = std::stoul(v);
        else if (a == "--reviewed")
            o.reviewed = v;
        else if (a == "--kinds")
            o.kinds = std::stoul(v);
        else if (a == "--catalogue")
            o.catalogue = v != "0";
        else if (a == "--show")
            o.show = std::stoul(v);
        else if (a == "--table")
            o.table = v;
        else if (a == "--table-show")
            o.tableShow = std::stoul(v);
        else if (a == "--table-only")
            o.tableOnly = v != "0";
        else if (a == "--word")
            o.single.push_back(text::utf8ToCp1252(v));
        else {
            std::fprintf(stderr, "vozcheck: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        if (!parse(argc, argv, o)) return 2;
    } catch (const std::exception&) {
        std::fprintf(stderr, "vozcheck: --sample, --kinds and --show take a number\n");
        return 2;
    }
    if (!loadTranslationRules(o.data + "/regras.rgr") ||
        !loadExceptionWords(o.data + "/portug.exc")) {
        std::fprintf(stderr, "vozcheck: %s\n", translatorError().c_str());
        return 1;
    }
    std::vector<DiphoneIndexEntry> index;
    std::string error;
    if (!readDiphoneIndex(o.data + "/DIFONES2.IND", index, error)) {
        std::fprintf(stderr, "vozcheck: %s\n", error.c_str());
        return 1;
    }
    for (const DiphoneIndexEntry& e : index) indexNames.insert(e.name);
    if (!o.reviewed.empty() && !readReviewedTable(o.reviewed, reviewedTable, error)) {
        std::fprintf(stderr, "vozcheck: %s\n", error.c_str());
        return 1;
    }

    if (!o.single.empty()) {
        Tally t;
        o.show = o.single.size();
        for (const std::string& w : o.single) {
            const std::string phonetic = translateToPhonetic(w);
            std::string units;
            for (const PlannedUnit& u : planPhonetic(phonetic))
                units += unitKey(u.name) + (u.stressed ? "' " : " ");
            std::printf("%s\t%s\t%s\n", text::cp1252ToUtf8(w).c_str(),
                        text::cp1252ToUtf8(phonetic).c_str(), units.c_str());
        }
        check(o, o.single, 1, t);
        report("words", o, t);
        return 0;
    }

    if (!o.table.empty()) judgeTable(o);
    if (o.tableOnly) return 0;

    std::vector<DataLine> lines;
    if (!readDataLines(o.texts, lines, error)) {
        std::fprintf(stderr, "vozcheck: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> gameWords;
    std::set<std::string> seen;
    for (const DataLine& line : lines)
        if (!line.text.empty() && line.text[0] != ';')
            for (const std::string& w : wordsOf(line.text))
                if (seen.insert(reviewedKey(w)).second) gameWords.push_back(w);
    if (o.catalogue) {
        // Each word once whatever its case, in the order the texts give them.
        std::vector<std::string> words, phonetic;
        for (const std::string& w : gameWords)
            if (w.size() >= 2)
                words.push_back(reviewedKey(w)), phonetic.push_back(translateToPhonetic(w));
        const std::vector<std::string> mnemonics = espeakWords(o, words);
        for (size_t i = 0; i < words.size(); ++i)
            std::printf("%s\t%s\t%s\n", words[i].c_str(), phonetic[i].c_str(),
                        i < mnemonics.size() ? mnemonics[i].c_str() : "");
        return 0;
    }
    Tally game;
    check(o, gameWords, 1, game);
    report("game texts", o, game);

    std::vector<DataLine> listLines;
    if (!readDataLines(o.words, listLines, error)) {
        std::fprintf(stderr, "vozcheck: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> listWords;
    for (const DataLine& line : listLines)
        if (!line.text.empty()) listWords.push_back(text::utf8ToCp1252(line.text));
    Tally list;
    check(o, listWords, o.sample, list);
    report("word list", o, list);
    return 0;
}
