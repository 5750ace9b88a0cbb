/*
 * Turns a phonetic string into the names of the sound units to play, and replaces names a database
 * lacks with shorter ones. planPhonetic drives the first half: nextPhoneticToken cuts off a token,
 * planToken splits it recursively and planSegment builds the names, while lastVoicedTokenOfWord
 * and markWordFinal choose the unit that closes a word. resolveUnit does the second half, asking
 * the caller's predicate which names exist. Nothing is kept between calls but what the caller
 * holds: the read position, the stressed flag and the output list.
 */
#include "diphone/phonetic_tokens.h"

#include <algorithm>

#include "text/chars.h"

namespace diphone {

namespace {

constexpr size_t kTokenMax = 40;
// Tested only at a "/", so this limit does not cut a segment midway: a text of 8 characters still
// takes the next segment, one of 9 ends the token.
constexpr size_t kLongestName = 8;
constexpr size_t kSegmentMax = 12;
// Counts the leading "$", which leaves room for 11 characters of the segment.
constexpr size_t kNameMax = 12;

bool isVowelEitherCase(char c) {
    switch (c) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
            return true;
        default:
            return false;
    }
}
bool isUpperVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}
// The player's consonants: sounds that never end a syllable's vowel (w, y, h are not here).
bool isTokenConsonant(char c) {
    return std::string_view("bcdfgjklmnpqrstvxz").find(c) != std::string_view::npos;
}

// A stop or f/v with r or l before a vowel ("tra", "plo", "fri"): one unit, so
// the consonants keep the transitions they have within a syllable.
bool startsCluster(std::string_view s) {
    return s.size() >= 3 && std::string_view("pbtdkgfv").find(s[0]) != std::string_view::npos &&
           (s[1] == 'r' || s[1] == 'l') && isVowelEitherCase(s[2]);
}

void addUnit(std::string name, bool stressed, double factor, std::vector<PlannedUnit>& out) {
    if (name.size() > kNameMax) name.resize(kNameMax);
    out.push_back({std::move(name), stressed, factor});
}

// A spelled letter is named by its character code: "_b" gives "_98". Other segments are cut after
// each ^ or ~, which turn into the suffixes CIRC and TIL: "ka~" gives "$kaTIL". An upper-case
// vowel stresses the unit it stands in and any later ones of the same segment.
void planSegment(std::string_view segment, double factor, bool& stressed,
                 std::vector<PlannedUnit>& out) {
    if (segment.size() > kSegmentMax) segment = segment.substr(0, kSegmentMax);
    if (segment.empty()) return;
    if (segment[0] == '_') {
        // Unsigned, so that codes above 127 give a positive number in the name.
        const unsigned char code = segment.size() > 1 ? static_cast<unsigned char>(segment[1]) : 0;
        addUnit("_" + std::to_string(code), stressed, factor, out);
        return;
    }
    bool setHere = false;
    std::string name = "$";
    for (const char c : segment) {
        if (isUpperVowel(c)) stressed = setHere = true;
        if (c == '^') {
            addUnit(name + "CIRC", stressed, factor, out);
            name = "$";
        } else if (c == '~') {
            addUnit(name + "TIL", stressed, factor, out);
            name = "$";
        } else {
            name += c;
        }
    }
    // A bare "$" means the segment ended at a mark and nothing is left to name.
    if (name != "$") addUnit(name, stressed, factor, out);
    // Cleared only when raised here; a flag that came in raised is passed on.
    if (setHere) stressed = false;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// A call that starts before the end moves `pos` forward even when the token is empty, so a
// caller's loop ends. "[ /_b]" reads as an empty token, ended by the space, and then "_b".
PhoneticToken nextPhoneticToken(std::string_view s, size_t& pos) {
    PhoneticToken t;
    if (pos < s.size() && s[pos] == '[') {
        t.opensGroup = true;
        ++pos;
    }
    auto add = [&](char c) {
        if (t.text.size() < kTokenMax) t.text += c;
    };
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == ' ' || c == ']') break;
        if (c == '/') {
            // A token grown past the longest unit name is cut at the next "/".
            if (t.text.size() > kLongestName) break;
            ++pos;
            continue;
        }
        if (c == '_') {
            // The character after "_" is taken as it stands, so a spelled space, "]" or "/"
            // neither ends the token nor joins segments.
            add('_');
            if (pos + 1 < s.size()) add(s[pos + 1]);
            pos += 2;
            continue;
        }
        add(c);
        ++pos;
    }
    if (pos < s.size()) {
        t.endedBy = s[pos];
        ++pos;
    } else {
        // A "_" as the last character has moved `pos` one past the end.
        pos = s.size();
    }
    if (t.text.size() == 2 && t.text[0] == '_' &&
        std::string_view(",.:;").find(t.text[1]) != std::string_view::npos) {
        // With the text emptied, planToken makes no unit for the pause.
        t.pauseMark = t.text[1];
        t.text.clear();
    }
    return t;
}

// Peels pieces off the two ends and calls itself on what remains, which is shorter each time.
// "stars" gives "s" and "tars", and that gives "ta", "r" and "s".
void planToken(std::string_view token, double factor, bool& stressed,
               std::vector<PlannedUnit>& out) {
    const size_t n = token.size();
    if (n == 0) return;
    if (n == 1) return planSegment(token, factor, stressed, out);
    const std::string_view head2 = token.substr(0, 2);
    // These stay whole at the start of a token; otherwise "tcha" would become "t" and "cha".
    const bool digraph = head2 == "dj" || head2 == "nh" || head2 == "rr" || head2 == "ks" ||
                         startsWith(token, "tch");
    // A leading consonant before another consonant is played on its own ("sta" is
    // "s" + "ta"), unless the two make a cluster.
    if (n >= 3 && isTokenConsonant(token[0]) && isTokenConsonant(token[1]) && !digraph &&
        !startsCluster(token)) {
        planSegment(token.substr(0, 1), 1.0, stressed, out);
        return planToken(token.substr(1), factor, stressed, out);
    }
    // Must come before the single-consonant rule, which would split "karr" into "ka", "r" and "r".
    if (n >= 3 && token.substr(n - 2) == "rr") {
        planToken(token.substr(0, n - 2), factor, stressed, out);
        return planSegment("rr", factor, stressed, out);
    }
    const char last = token[n - 1];
    if (n >= 3 && isTokenConsonant(last)) {
        planToken(token.substr(0, n - 1), factor, stressed, out);
        return planToken(token.substr(n - 1), factor, stressed, out);
    }
    if (last == 'w' || last == 'y') {
        const char before = token[n - 2];
        // "kaw" becomes "ka" and "aw". The vowel is in both units, so the first takes a share of
        // 0.6, which replaces the caller's factor. "aw" alone is not split.
        if ((isVowelEitherCase(before) || before == 'w' || before == 'y') && n >= 3) {
            planToken(token.substr(0, n - 1), 0.6, stressed, out);
            return planSegment(token.substr(n - 2), factor, stressed, out);
        }
        if (before == '^' || before == '~') {
            // A mark with nothing before it: only the glide can be played.
            if (n == 2) return planSegment(token.substr(1), factor, stressed, out);
            // "ka~w" becomes "ka^" at 0.6 and then "aw~", that is "$kaCIRC" and "$awTIL". With
            // three characters, "a~w", nothing stands before the vowel and only "$awTIL" is made.
            if (n >= 4) {
                if (before == '~')
                    planToken(std::string(token.substr(0, n - 2)) + "^", 0.6, stressed, out);
                else
                    planToken(token.substr(0, n - 1), 0.6, stressed, out);
            }
            // The mark moves behind the glide because planSegment closes a unit at the mark.
            const char diphthong[3] = {token[n - 3], last, before};
            return planSegment(std::string_view(diphthong, 3), factor, stressed, out);
        }
    }
    // Longer tokens ending in s were split above, so this meets two characters: "as" gives "a" at
    // 0.7 and "s". "_s" is a spelled letter and stays whole.
    if (token != "_s" && last == 's') {
        planToken(token.substr(0, n - 1), 0.7, stressed, out);
        return planSegment("s", factor, stressed, out);
    }
    planSegment(token, factor, stressed, out);
}

// A space does not close the group: in "[ka zU]" the scan after "ka" meets the U and answers
// false.
bool lastVoicedTokenOfWord(std::string_view phonetic, size_t pos) {
    if (pos == 0 || pos > phonetic.size() || phonetic[pos - 1] == ']') return true;
    for (size_t i = pos; i < phonetic.size(); ++i) {
        const char c = phonetic[i];
        if (c == ']' || c == '[') return true;
        if (c == '_')
            ++i;  // a spelled letter is a clip, not a vowel of the word
        else if (isVowelEitherCase(c))
            return false;
    }
    return true;
}

// Searches from the end, so of "$ka" and "$s" it marks "$ka". A list with no vowel is left as it
// is.
void markWordFinal(std::vector<PlannedUnit>& units) {
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (!wordFinalName(it->name).empty()) {
            it->wordFinal = true;
            return;
        }
    }
}

std::string wordFinalName(std::string_view name) {
    if (name.size() < 2 || name[0] != '$') return {};
    const bool voiced = std::any_of(name.begin() + 1, name.end(), isVowelEitherCase);
    return voiced ? "%" + std::string(name.substr(1)) : std::string();
}

// Upper case drops the stress from the name: "$kA" and "$ka" share the key "$KA".
std::string unitKey(std::string_view name) {
    std::string key(name.substr(0, kNameMax));
    for (char& c : key) c = text::upperAscii(c);
    return key;
}

// Each replacement part is resolved again, so one missing name can append several entries, in
// playing order. `exists` receives names as formed, not passed through unitKey.
void resolveUnit(const std::string& name, bool stressed, double factor,
                 const std::function<bool(const std::string&)>& exists,
                 std::vector<ResolvedUnit>& out, bool wordFinal) {
    if (wordFinal) {
        const std::string falling = wordFinalName(name);
        if (!falling.empty() && exists(falling)) {
            out.push_back({ResolvedUnit::Found, falling, stressed, factor});
            return;
        }
    }
    if (exists(name)) {
        out.push_back({ResolvedUnit::Found, name, stressed, factor});
        return;
    }
    if (name.size() <= 2) {
        out.push_back({ResolvedUnit::Noise, name, stressed, factor});
        return;
    }
    if (name.size() >= 4 && name[0] == '$' && startsCluster(std::string_view(name).substr(1))) {
        // The word ending goes with the second part, which holds the vowel.
        resolveUnit(name.substr(0, 2), stressed, 1.0, exists, out);
        resolveUnit("$" + name.substr(2), stressed, factor, exists, out, wordFinal);
        return;
    }
    const char last = name.back();
    const auto endsWith = [&](std::string_view tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // "$kaw" becomes "$ka" at 0.9 of the factor and "$w".
    if (isVowelEitherCase(last) || last == 'w' || last == 'y') {
        resolveUnit(name.substr(0, name.size() - 1), stressed, factor * 0.9, exists, out);
        resolveUnit(std::string("$") + last, stressed, factor, exists, out);
    } else if (endsWith("CIRC") && name.size() >= 7) {
        resolveUnit(name.substr(0, name.size() - 5), stressed, factor * 0.9, exists, out);
        resolveUnit("$" + name.substr(name.size() - 5), stressed, factor, exists, out);
    } else if (endsWith("TIL")) {
        // "$kaTIL" becomes "$kaCIRC" at 0.9 and "$nn"; if "$kaCIRC" is missing too, it becomes
        // "$k" at 0.81 and "$aCIRC" at 0.9. After i or u the plain vowel serves: "$kiTIL" gives
        // "$ki" and "$nn".
        const std::string base = name.substr(0, name.size() - 3);
        const char b = base.empty() ? '\0' : base.back();
        if (b == 'i' || b == 'u' || b == 'I' || b == 'U')
            resolveUnit(base, stressed, factor * 0.9, exists, out);
        else
            resolveUnit(base + "CIRC", true, factor * 0.9, exists, out);
        resolveUnit("$nn", false, 0.9, exists, out);
    } else {
        out.push_back({ResolvedUnit::Dropped, name, stressed, factor});
    }
}

std::vector<PlannedUnit> planPhonetic(std::string_view phonetic) {
    std::vector<PlannedUnit> units;
    bool stressed = false;
    size_t pos = 0;
    while (pos < phonetic.size()) {
        const PhoneticToken t = nextPhoneticToken(phonetic, pos);
        if (t.opensGroup) stressed = false;
        // A list of its own keeps the mark within this token. In "[ka s]" both tokens count as
        // last, but "s" has no vowel and marks nothing.
        std::vector<PlannedUnit> tokenUnits;
        planToken(t.text, 1.0, stressed, tokenUnits);
        if (lastVoicedTokenOfWord(phonetic, pos)) markWordFinal(tokenUnits);
        units.insert(units.end(), tokenUnits.begin(), tokenUnits.end());
    }
    return units;
}

}  // namespace diphone
