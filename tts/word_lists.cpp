#include "tts/word_lists.h"

#include <algorithm>
#include <vector>

#include "text/chars.h"
#include "tts/data_file.h"
#include "tts/latin1.h"

namespace tts {

namespace {

struct Alias {
    std::string word;
    std::string replacement;
};

constexpr size_t kMaxExceptions = 15000;
constexpr size_t kMaxAbbreviations = 2000;
constexpr size_t kMaxLine = 255;

std::vector<Alias> exceptions;     // sorted by word, byte order
std::vector<Alias> abbreviations;  // file order; word upper case

bool isComment(const std::string& line) {
    return !line.empty() && line[0] == ';';
}

}  // namespace

bool loadExceptionList(const std::string& path, std::string& error) {
    exceptions.clear();
    forgetSkippedLines(path);
    std::vector<DataLine> lines;
    if (!readFrontEndFile(path, lines, error)) return false;
    std::vector<Alias> table;
    for (const DataLine& line : lines) {
        if (line.text.empty() || isComment(line.text)) continue;
        if (table.size() == kMaxExceptions) {
            noteSkippedLine(path, line.number, "more than 15000 exceptions: the rest is left out");
            break;
        }
        std::string text = text::upperCp1252(line.text);
        if (text.size() > kMaxLine) {
            noteSkippedLine(path, line.number, "longer than 255 characters: read up to there");
            text.resize(kMaxLine);
        }
        const size_t eq = text.find('=');
        std::string rest = eq == std::string::npos ? "" : text.substr(eq + 1);
        rest = rest.substr(0, rest.find('|'));
        // A word without a respelling would say nothing, so such a line is left out.
        if (eq == std::string::npos || eq == 0 || rest.empty()) {
            noteSkippedLine(path, line.number,
                            "expected WORD=REPLACEMENT, both not empty: line left out");
            continue;
        }
        table.push_back({text.substr(0, eq), rest});
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const Alias& a, const Alias& b) { return a.word < b.word; });
    exceptions = std::move(table);
    return true;
}

bool loadAbbreviations(const std::string& path, std::string& error) {
    abbreviations.clear();
    forgetSkippedLines(path);
    std::vector<DataLine> lines;
    if (!readFrontEndFile(path, lines, error)) return false;
    std::vector<Alias> table;
    for (const DataLine& line : lines) {
        const std::string text = trimBlanks(line.text);
        if (text.empty() || isComment(text)) continue;
        if (table.size() == kMaxAbbreviations) {
            noteSkippedLine(path, line.number,
                            "more than 2000 abbreviations: the rest is left out");
            break;
        }
        const size_t eq = text.find('=');
        Alias entry;
        if (eq != std::string::npos)
            entry = {text::upperCp1252(trimBlanks(text.substr(0, eq))),
                     trimBlanks(text.substr(eq + 1))};
        if (entry.word.empty() || entry.replacement.empty()) {
            noteSkippedLine(path, line.number,
                            "expected abbreviation=expansion, both not empty: line left out");
            continue;
        }
        table.push_back(std::move(entry));
    }
    abbreviations = std::move(table);
    return true;
}

void freeWordLists() {
    exceptions.clear();
    abbreviations.clear();
}

// Whole words only: a stem found by dropping a final S or M would respell other
// words (FORA in "foram", the closed NOVO in the open "novos").
std::string applyExceptions(std::string_view word) {
    const std::string w(word);
    auto hit =
        std::lower_bound(exceptions.begin(), exceptions.end(), w,
                         [](const Alias& a, const std::string& key) { return a.word < key; });
    return hit != exceptions.end() && hit->word == w ? hit->replacement : w;
}

std::string findAbbreviation(std::string_view word) {
    const std::string key = text::upperCp1252(word);
    for (const Alias& a : abbreviations)
        if (a.word == key) return a.replacement;
    return {};
}

}  // namespace tts
