/*
 * Turns a phonetic string into a list of strict sounds with stress flags and, separately, names
 * the units of such a string that cannot be played. The first job is one left-to-right scan
 * appending to a single output list; a nasal mark or the end of a word group goes back and changes
 * sounds already in it. Square brackets bound the groups, and stress is settled group by group.
 * The second job plans and resolves units without using those sounds, so neither call depends on
 * the other.
 */
#include "tools/vozcheck/unit_sounds.h"

#include <algorithm>

#include "diphone/phonetic_tokens.h"

namespace {

bool isVowelLetter(char c) {
    return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
}

// The strict consonant of a letter of the string ("" for none).
std::string consonant(char c) {
    switch (c) {
        case 'y':
            return "j";
        case 'x':
            return "S";
        case 'j':
            return "Z";
        case 'c':
        case 'q':
            return "k";
        default:
            // Any other character stands for itself, so an unexpected sign still becomes a
            // one-character sound.
            return std::string(1, c);
    }
}

// A spelled letter is played from its character clip, which says the letter's
// name (data/clips.tsv: "bê", "érre", "éh", ...); these are the sounds of those
// names. The stressed vowel is the one after the quote.
std::string_view letterName(char letter) {
    // In alphabetical order, because the letter's distance from 'a' is the index. The caller
    // splits at each blank and reads the first character of every piece, so sounds need exactly
    // one blank between them.
    static const char* const kNames[26] = {
        "'a",     "b 'e",         "s 'e",     "d 'e",          "'E",     "'E f i", "Z 'e",
        "a g 'a", "'i",           "Z 'O t 6", "k 'a",          "'E l i", "'e m i", "'e n i",
        "'O",     "p 'e",         "k 'e",     "'E X i",        "'E s i", "t 'e",   "'u",
        "v 'e",   "d 'a b l i u", "S 'i s",   "'i p s i l o~", "z 'e"};
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    // Digits, signs and accented letters get an empty name, which the caller turns into "_".
    if (letter < 'a' || letter > 'z') return {};
    return kNames[letter - 'a'];
}

}  // namespace

SaidSounds saidFromPhonetic(std::string_view p) {
    SaidSounds out;
    size_t groupStart = 0;
    bool groupStressed = false;
    // An unmarked word group with one vowel: that vowel is the stressed one.
    const auto closeGroup = [&] {
        // `at` ends on the last vowel, so it is used only when the count is one: "[sol]" gets its
        // O stressed, "[kaza]" stays without stress.
        size_t vowels = 0, at = 0;
        for (size_t k = groupStart; k < out.size(); ++k)
            if (isStrictVowel(out[k].sound)) ++vowels, at = k;
        if (!groupStressed && vowels == 1) out[at].stressed = true;
        groupStart = out.size();
        groupStressed = false;
    };
    // The next letter of the string past separators, or 0 at a group's end.
    const auto nextLetter = [&](size_t k) -> char {
        // Separators do not hide the following sound: the r of "r/a" sees the a, while the r of
        // "r]a" gets 0 and becomes R.
        for (; k < p.size(); ++k) {
            if (p[k] == ']' || p[k] == '[') return 0;
            if (p[k] != '/' && p[k] != ' ') return p[k];
        }
        return 0;
    };
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        const auto starts = [&](std::string_view s) { return p.substr(i, s.size()) == s; };
        if (c == '[' || c == ']') {
            closeGroup();
            ++i;
            continue;
        }
        // A vowel consumes its own ^ below, so one met here follows something else and adds no
        // sound.
        if (c == '/' || c == ' ' || c == '^') {
            ++i;
            continue;
        }
        if (c == '_') {  // a spelled letter or pause, played from a clip
            // A pause such as "_," adds no sound, but both its characters are still skipped.
            if (i + 1 < p.size() &&
                std::string_view(",.:;").find(p[i + 1]) == std::string_view::npos) {
                const std::string_view name = letterName(p[i + 1]);
                if (name.empty()) out.push_back({"_", false});
                for (size_t at = 0; at < name.size();) {
                    const size_t end = std::min(name.find(' ', at), name.size());
                    std::string_view sound = name.substr(at, end - at);
                    const bool stressed = sound.front() == '\'';
                    if (stressed) sound.remove_prefix(1);
                    out.push_back({std::string(sound), stressed});
                    // Stress inside a letter's name counts for the whole group, so closeGroup adds
                    // no second one.
                    groupStressed = groupStressed || stressed;
                    at = end + 1;
                }
            }
            i += 2;
            continue;
        }
        if (c == '~') {
            // The mark may follow a glide, so the search steps back over j and w to the vowel:
            // "ay~" becomes "6~", "j". Any other consonant or the group's start ends it.
            for (size_t k = out.size(); k-- > groupStart;) {
                if (isStrictVowel(out[k].sound)) {
                    if (out[k].sound == "a" || out[k].sound == "6") out[k].sound = "6";
                    if (out[k].sound == "E") out[k].sound = "e";
                    if (out[k].sound == "O") out[k].sound = "o";
                    if (out[k].sound.back() != '~') out[k].sound += '~';
                    break;
                }
                if (out[k].sound != "j" && out[k].sound != "w") break;
            }
            ++i;
            continue;
        }
        // Must come before the single letters, or "nh" would be read as n and h.
        if (starts("tch") || starts("dj") || starts("nh") || starts("lh") || starts("rr")) {
            const bool three = starts("tch");
            out.push_back({starts("tch")  ? "tS"
                           : starts("dj") ? "dZ"
                           : starts("nh") ? "J"
                           : starts("lh") ? "L"
                                          : "X",
                           false});
            i += three ? 3 : 2;
            continue;
        }
        if (isVowelLetter(c)) {
            const bool stressed = c >= 'A' && c <= 'Z';
            const char l = stressed ? static_cast<char>(c - 'A' + 'a') : c;
            // "e" gives E, "e^" gives e, and "A^" gives a stressed 6.
            const bool closed = i + 1 < p.size() && p[i + 1] == '^';
            std::string s(1, l);
            if (l == 'a' && closed) s = "6";
            if (l == 'e' && !closed) s = "E";
            if (l == 'o' && !closed) s = "O";
            out.push_back({s, stressed});
            groupStressed = groupStressed || stressed;
            i += closed ? 2 : 1;
            continue;
        }
        if (c == 'r') {
            const char next = nextLetter(i + 1);
            // The voice plays an r before a vowel or the glide y (as in $RYACIRC)
            // as the tap.
            out.push_back({next && (isVowelLetter(next) || next == 'y') ? "r" : "R", false});
            ++i;
            continue;
        }
        out.push_back({consonant(c), false});
        ++i;
    }
    // Closes a last group that has no bracket after it; after a final bracket the group is empty
    // and nothing changes.
    closeGroup();
    return out;
}

std::string unplayableUnits(std::string_view phonetic,
                            const std::function<bool(const std::string&)>& exists) {
    std::string missing;
    for (const diphone::PlannedUnit& u : diphone::planPhonetic(phonetic)) {
        if (u.name.empty() || u.name[0] != '$') continue;  // letter clips
        std::vector<diphone::ResolvedUnit> resolved;
        // Only the pieces not found are named, and a piece missing in two units is listed twice.
        diphone::resolveUnit(u.name, u.stressed, u.factor, exists, resolved);
        for (const diphone::ResolvedUnit& r : resolved)
            if (r.kind != diphone::ResolvedUnit::Found)
                missing += (missing.empty() ? "" : " ") + diphone::unitKey(r.name);
    }
    return missing;
}
