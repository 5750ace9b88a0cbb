/*
 * Parses a table of expected pronunciations, judges spoken sounds against it and tallies the
 * results for a report. readReviewedItems turns each line into an item, with parseExpected giving
 * the sounds and the alternatives each may be said as. A caller gets sounds from a front end,
 * espeakText being one source of raw text for them, and hands them with the item to tallyItem.
 * That judges them through judgeSaid and the matcher below it, and adds to a TableFigures the
 * caller keeps across items. reportTable then formats those figures.
 */
#include "tools/velnacheck/reviewed_table.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "platform/pipe_process.h"

namespace {

const std::set<std::string>& alphabet() {
    // "-" is no member: parseExpected turns it into the empty option before it looks a symbol up
    // here.
    static const std::set<std::string> kSymbols = {
        "a", "6",  "e",  "E", "i", "o", "O", "u", "6~", "e~", "i~", "o~", "u~",
        "j", "w",  "p",  "b", "t", "d", "k", "g", "f",  "v",  "s",  "z",  "S",
        "Z", "tS", "dZ", "m", "n", "J", "l", "L", "r",  "X",  "R"};
    return kSymbols;
}

// Gives at least one part, and an empty one between two separators in a row: "a  b" cut at one
// space gives "a", "" and "b", which lets parseExpected reject the doubled space. `by` must not be
// empty, or the search would not advance.
std::vector<std::string> split(std::string_view s, std::string_view by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = s.find(by); at != std::string_view::npos; at = s.find(by, start)) {
        parts.emplace_back(s.substr(start, at - start));
        start = at + by.size();
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

// Stress is compared only for a vowel in a word whose primary stress is judged; there an unmarked
// vowel must be said unstressed, too. A vowel with the secondary mark passes either way.
bool accepts(const ExpectedSound& e, const SaidSound& s, bool withStress) {
    if (std::find(e.options.begin(), e.options.end(), s.sound) == e.options.end()) return false;
    if (!withStress || !e.wordStressed || e.secondary || !isStrictVowel(s.sound)) return true;
    return e.stressed == s.stressed;
}

bool offers(const ExpectedSound& e, const std::string& sound) {
    return std::find(e.options.begin(), e.options.end(), sound) != e.options.end();
}

bool canSkip(const ExpectedSound& e) {
    return std::find(e.options.begin(), e.options.end(), "") != e.options.end();
}

// Whether the expected sounds can be said as `said`, each sound taken once or,
// where "-" allows it, left out.
bool matches(const std::vector<ExpectedSound>& expected, const SaidSounds& said, bool withStress) {
    const size_t n = expected.size(), m = said.size();
    // reach[i][j]: the first i expected sounds make the first j said ones
    std::vector<std::vector<char>> reach(n + 1, std::vector<char>(m + 1, 0));
    reach[0][0] = 1;
    // Steps lead only to later rows, so row i is complete when it is read. The columns run up to m
    // itself because expected sounds left at the end may still be skipped. For "d -/j a" said as
    // "d a", d sets reach[1][1], skipping the glide sets reach[2][1], and a sets reach[3][2], the
    // final cell.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= m; ++j) {
            if (!reach[i][j]) continue;
            if (canSkip(expected[i])) reach[i + 1][j] = 1;
            if (j < m && accepts(expected[i], said[j], withStress)) reach[i + 1][j + 1] = 1;
            // The alphabet writes l and the glide j as L (espeak-ng's lj, br4's
            // l y): an expected l before a j that may be said is said as L.
            if (j < m && i + 1 < n && said[j].sound == "L" && offers(expected[i], "l") &&
                offers(expected[i + 1], "j"))
                reach[i + 2][j + 1] = 1;
        }
    return reach[n][m] != 0;
}

// An empty whole gives 0.00 rather than a division by zero; the fixed width keeps the report's
// columns aligned.
std::string percent(size_t part, size_t whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f %%",
                  whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return buf;
}

}  // namespace

bool parseExpected(std::string_view expected, std::vector<ExpectedSound>& out, std::string& why) {
    out.clear();
    for (const std::string& word : split(expected, " | ")) {
        std::vector<ExpectedSound> sounds;
        int marks = 0;
        for (const std::string& token : split(word, " ")) {
            // Catches an empty word too, since splitting "" yields one empty token; past this
            // point t[0] can be read.
            if (token.empty()) {
                why = "an empty sound in \"" + word + "\"";
                return false;
            }
            ExpectedSound e;
            std::string_view t = token;
            if (t[0] == '\'') {
                e.stressed = true;
                ++marks;
                t.remove_prefix(1);
            } else if (t[0] == ',') {
                e.secondary = true;
                t.remove_prefix(1);
            }
            bool vowel = false;
            // An empty alternative, as in "a//e" or a lone stress mark, fails the alphabet test,
            // so "" enters the options only through "-". canSkip relies on that.
            for (const std::string& option : split(t, "/")) {
                if (option == "-") {
                    e.options.push_back("");
                    continue;
                }
                if (!alphabet().count(option)) {
                    why = "\"" + option + "\" is not a sound of the alphabet";
                    return false;
                }
                vowel = vowel || isStrictVowel(option);
                e.options.push_back(option);
            }
            // One vowel among the alternatives is enough to carry a mark: "'i/j" passes, "'p/b"
            // does not.
            if ((e.stressed || e.secondary) && !vowel) {
                why = "the stress mark of \"" + token + "\" is not on a vowel";
                return false;
            }
            sounds.push_back(e);
        }
        if (marks > 1) {
            why = "two stress marks in \"" + word + "\"";
            return false;
        }
        // A word of one vowel has no other to put its stress on: not judged.
        size_t vowels = 0;
        for (const ExpectedSound& e : sounds)
            if (std::any_of(e.options.begin(), e.options.end(),
                            [](const std::string& o) { return isStrictVowel(o); }))
                ++vowels;
        // Set on all sounds of the word, as accepts sees one sound at a time. In "k 'a z 6" there
        // is one mark and two vowels, so stress is judged; in "p 'a" it is not.
        for (ExpectedSound& e : sounds) e.wordStressed = marks == 1 && vowels > 1;
        out.insert(out.end(), sounds.begin(), sounds.end());
    }
    return true;
}

bool readReviewedItems(const std::string& path, std::vector<ReviewedItem>& items,
                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::set<std::string> texts;
    std::string line, said;  // said: "text = words" of the comment just read
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is read in binary, so a CRLF line end would otherwise leave its \r in the
        // reason field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos) {
            said = line.substr(2);
            continue;
        }
        if (line.empty() || line[0] == '#') {
            // A blank line or another comment parts the remembered words from the item below, so
            // they reach only the line directly after them.
            said.clear();
            continue;
        }
        const auto where = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        const std::vector<std::string> fields = split(line, "\t");
        // The reason may be empty, but the tab before it must be there to make four fields.
        if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[2].empty())
            return where("kind<TAB>text<TAB>expected<TAB>reason expected");
        ReviewedItem item{fields[0], fields[1], fields[2], fields[3], {}, number, {}};
        std::string why;
        if (!parseExpected(item.expected, item.sounds, why)) return where(why);
        if (!texts.insert(item.text).second) return where("\"" + item.text + "\" listed twice");
        // The words are taken only if the comment names this very text. For the text "10" and the
        // comment "10 = dez", the cut falls at 2 + 3 = 5, past the " = ", and leaves "dez".
        if (said.rfind(item.text + " = ", 0) == 0) item.words = said.substr(item.text.size() + 3);
        said.clear();
        items.push_back(std::move(item));
    }
    return true;
}

Judgement judgeSaid(const ReviewedItem& item, const SaidSounds& said, bool stressKnown) {
    Judgement j;
    j.soundsRight = matches(item.sounds, said, false);
    // The second pass looks for an alignment of its own with stress counted, so any way of
    // matching the sounds that also fits the stress is enough.
    j.stressRight = j.soundsRight && (!stressKnown || matches(item.sounds, said, true));
    return j;
}

std::string espeakText(const std::string& utf8, const std::string& program) {
    // A full stop ends the text as a sentence, as the word lists are given.
    const bool ended =
        !utf8.empty() && std::string_view(".!?").find(utf8.back()) != std::string_view::npos;
    platform::PipedRun r;
    std::string error;
    if (!platform::runPiped({program, "-q", "-x", "-v", "pt-br"}, utf8 + (ended ? "\n" : ".\n"), r,
                            error) ||
        r.exitStatus != 0)
        return {};
    std::string joined;
    // saidFromEspeak parts words at spaces and tabs only, so a newline left in would join two
    // words into one.
    for (const char c : r.out) joined += c == '\n' ? ' ' : c;
    return joined;
}

std::string showSaid(const SaidSounds& said) {
    std::string s;
    for (const SaidSound& x : said)
        s += std::string(s.empty() ? "" : " ") + (x.stressed ? "'" : "") + x.sound;
    return s;
}

void tallyItem(TableFigures& f, const ReviewedItem& item, const SaidSounds& said,
               bool stressKnown) {
    KindFigures& k = f.kinds[item.kind];
    ++f.items, ++k.items;
    // An item with no sounds is still judged below, so it normally counts among the wrong ones as
    // well.
    if (said.empty()) ++f.unread;
    const Judgement j = judgeSaid(item, said, stressKnown);
    if (j.soundsRight) ++k.soundsRight;
    if (j.right()) {
        ++f.right, ++k.right;
        return;
    }
    // "(stress)" marks an item whose sounds matched and whose stress alone was wrong.
    k.wrong.push_back(item.text + "\t" + showSaid(said) + "\t| " + item.expected +
                      (j.soundsRight ? "\t(stress)" : ""));
}

std::string reportTable(const std::string& title, const TableFigures& f, size_t show) {
    std::string out =
        title + ": " + std::to_string(f.items) + " items, " + percent(f.right, f.items) + " right";
    if (f.unread) out += ", " + std::to_string(f.unread) + " said nothing";
    out += "\n";
    for (const auto& [kind, k] : f.kinds) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "  %-13s %5zu items  %s right  (sounds %s)\n", kind.c_str(),
                      k.items, percent(k.right, k.items).c_str(),
                      percent(k.soundsRight, k.items).c_str());
        out += buf;
    }
    // A second pass, so that the wrong items follow the complete table of figures.
    for (const auto& [kind, k] : f.kinds) {
        if (k.wrong.empty()) continue;
        out += "  wrong " + kind + " (text, said | expected):\n";
        for (size_t i = 0; i < k.wrong.size() && (show == 0 || i < show); ++i)
            out += "      " + k.wrong[i] + "\n";
    }
    return out;
}
