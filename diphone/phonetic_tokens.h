// How a phonetic string becomes unit names, without any sound: the tokens the
// unit player reads, the units each token is split into, and the fallback units
// used when the database lacks a name. The player, the database builder and the
// coverage check all share these, so they agree on which names are looked up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace diphone {

struct PhoneticToken {
    std::string text;         // the joined segments, at most 40 characters
    bool opensGroup = false;  // a "[" was stepped over: the stressed flag is cleared
    char pauseMark = 0;       // ',', '.', ':' or ';' for a spelled pause (text is then empty)
    char endedBy = 0;         // the character that ended the token: ' ', ']', '/' or 0 at the end
};

// Reads the token at `pos` and moves `pos` past the character that ended it.
PhoneticToken nextPhoneticToken(std::string_view phonetic, size_t& pos);

// One unit to play: a name as formed ("$kaTIL", "_98"), whether it is stressed,
// the share of its samples to take, and whether it is the last voiced unit of
// its word, which is played by its falling variant where the database has one.
struct PlannedUnit {
    std::string name;
    bool stressed = false;
    double factor = 1.0;
    bool wordFinal = false;
};

// Splits a token into units exactly as the player does; `stressed` is the
// player's stressed flag, carried from one call to the next within a word group.
void planToken(std::string_view token, double factor, bool& stressed,
               std::vector<PlannedUnit>& out);

// Whether the token just read, which ended before `pos`, is the last of its word
// group with a vowel: only consonants or spelled letters follow it in the group.
bool lastVoicedTokenOfWord(std::string_view phonetic, size_t pos);

// Marks the last unit with a vowel among `units` as the end of a word.
void markWordFinal(std::vector<PlannedUnit>& units);

// The name under which the database holds a unit: upper case, at most 12 characters.
std::string unitKey(std::string_view name);

// The falling, word-final variant of a unit name ("$DU" -> "%DU"); empty for
// names that have none (letter clips, units without a vowel).
std::string wordFinalName(std::string_view name);

// What replaces a unit: its word-final variant when `wordFinal` and it exists,
// the unit itself when `exists` says so, else its fallback decomposition (a
// cluster unit "$tra" becomes "$t" and "$ra" first). Units that end up neither found nor
// replaceable are noise (names of at most 2 characters) or dropped.
struct ResolvedUnit {
    enum Kind { Found, Noise, Dropped } kind = Found;
    std::string name;
    bool stressed = false;
    double factor = 1.0;
};
void resolveUnit(const std::string& name, bool stressed, double factor,
                 const std::function<bool(const std::string&)>& exists,
                 std::vector<ResolvedUnit>& out, bool wordFinal = false);

// Every unit of a whole phonetic string, token by token (spelled pauses give none).
std::vector<PlannedUnit> planPhonetic(std::string_view phonetic);

}  // namespace diphone
