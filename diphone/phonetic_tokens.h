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
// and the share of its samples to take.
struct PlannedUnit {
    std::string name;
    bool stressed = false;
    double factor = 1.0;
};

// Splits a token into units exactly as the player does; `stressed` is the
// player's stressed flag, carried from one call to the next within a word group.
void planToken(std::string_view token, double factor, bool& stressed,
               std::vector<PlannedUnit>& out);

// The name under which the database holds a unit: upper case, at most 12 characters.
std::string unitKey(std::string_view name);

// What replaces a unit: the unit itself when `exists` says so, else its fallback
// decomposition. Units that end up neither found nor replaceable are noise (names
// of at most 2 characters) or dropped.
struct ResolvedUnit {
    enum Kind { Found, Noise, Dropped } kind = Found;
    std::string name;
    bool stressed = false;
    double factor = 1.0;
};
void resolveUnit(const std::string& name, bool stressed, double factor,
                 const std::function<bool(const std::string&)>& exists,
                 std::vector<ResolvedUnit>& out);

// Every unit of a whole phonetic string, token by token (spelled pauses give none).
std::vector<PlannedUnit> planPhonetic(std::string_view phonetic);

}  // namespace diphone
