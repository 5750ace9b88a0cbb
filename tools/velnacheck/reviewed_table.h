// The reviewed pronunciation table (tests/pronunciation/reviewed.tsv): items of
// kind, text, expected sounds and reason; a front end's sounds judged against
// an item, and the figures per kind that both checkers print.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velnacheck/strict_phonemes.h"

// One expected sound: the symbols it may be said as ("" where it may be left
// out), whether it is the stressed vowel, and whether its word has a stress of
// its own (an unmarked word's stress is not judged).
struct ExpectedSound {
    std::vector<std::string> options;
    bool stressed = false;
    bool secondary = false;  // "," : a secondary stress, said stressed or not
    bool wordStressed = false;
};

struct ReviewedItem {
    std::string kind;
    std::string text;  // UTF-8
    std::string expected;
    std::string reason;
    std::string words;  // the words it is read as, from a "# text = words" line just above
    int line = 0;
    std::vector<ExpectedSound> sounds;
};

// "a 'b | ,c/d -/j": false with `why` on an unknown symbol, a word with two
// stress marks or an empty word.
bool parseExpected(std::string_view expected, std::vector<ExpectedSound>& out, std::string& why);

// Reads the table; false with "path:line: why" on a malformed line, a text
// listed twice or an unreadable file.
bool readReviewedItems(const std::string& path, std::vector<ReviewedItem>& items,
                       std::string& error);

struct Judgement {
    bool soundsRight = false;  // the sounds match, stress aside
    bool stressRight = false;  // and every judged stress too
    bool right() const { return soundsRight && stressRight; }
};

// `stressKnown` false judges the sounds alone (stressRight then follows them).
Judgement judgeSaid(const ReviewedItem& item, const SaidSounds& said, bool stressKnown = true);

// espeak-ng pt-br's reading of a UTF-8 text (`espeak-ng -q -x`, a full stop
// added where the text has none), its lines joined; "" when it cannot run.
std::string espeakText(const std::string& utf8, const std::string& program = "espeak-ng");

// "k 'a z 6": the sounds as the table writes them, for listing a wrong item.
std::string showSaid(const SaidSounds& said);

struct KindFigures {
    size_t items = 0, right = 0, soundsRight = 0;
    std::vector<std::string> wrong;  // "text<TAB>said<TAB>| expected"
};

struct TableFigures {
    std::map<std::string, KindFigures> kinds;
    size_t items = 0, right = 0;
    size_t unread = 0;  // items the front end gave nothing for
};

void tallyItem(TableFigures& f, const ReviewedItem& item, const SaidSounds& said,
               bool stressKnown = true);

// Percent right per kind and in all, each kind's wrong items after it (up to
// `show` of them; all when `show` is 0).
std::string reportTable(const std::string& title, const TableFigures& f, size_t show);
