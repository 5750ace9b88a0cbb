/*
 * Turns two phonetic notations into one list of Sound records and folds away the differences that
 * are not to be compared. Two scanners, one for each notation, read their string from left to
 * right; fold then applies the shared rules and symbols drops stress and quality. readingOf folds
 * twice, strict and loose, and takes the stress position from the loose result. The scanners must
 * deliver glides as j and w and nasal vowels with a trailing "~", because fold matches exactly
 * those strings.
 */
#include "tools/vozcheck/broad_phonemes.h"

#include <algorithm>

namespace {

// A sound with what is said of it beside the broad symbol.
struct Sound {
    std::string s;
    bool stressed = false;
    char quality = 0;  // 'o' open, 'c' closed, for an oral e or o
};
using Sounds = std::vector<Sound>;

bool isBroadVowel(const std::string& s) {
    // Looks at the first character alone, so a nasal vowel such as "e~" passes as well.
    return !s.empty() && std::string_view("a6eiou").find(s[0]) != std::string_view::npos;
}
bool isGlide(const std::string& s) {
    return s == "w" || s == "j";
}
bool isNasalConsonant(const std::string& s) {
    return s == "m" || s == "n" || s == "J";
}

// Nasalizes the last vowel, also when a glide follows it ("&U~", "eIN"); a
// nasal vowel has no open or closed quality.
void nasalizeLastVowel(Sounds& out) {
    // Walks back over glides and stops at the first other consonant: e j becomes e~ j, while in a
    // list ending in a t nothing changes.
    for (size_t i = out.size(); i-- > 0;) {
        if (isBroadVowel(out[i].s)) {
            if (out[i].s.back() != '~') out[i].s += '~';
            out[i].quality = 0;
            return;
        }
        if (!isGlide(out[i].s)) return;
    }
}

bool isBroadConsonant(const std::string& s) {
    return !s.empty() && !isBroadVowel(s) && !isGlide(s);
}

Sound nasal(Sound v) {
    if (v.s.back() != '~') v.s += '~';
    v.quality = 0;
    return v;
}

// Shared folding of differences that are notation or free variation:
//  - a vowel before m or n and a consonant (or the end) is a nasal vowel, as is
//    espeak's "eI" before them ("tempo": t eI m p U);
//  - espeak's nasal e with a glide before a consonant is the nasal vowel;
//  - a nasal vowel before m, n or nh is not told apart from an oral one;
//  - nasal a is one sound, whether written a~ or 6~;
//  - loose only: "ou" is said o, and a glide is the vowel of its quality
//    (hiatus or diphthong is not compared).
Sounds fold(const Sounds& in, bool loose) {
    Sounds s;
    for (size_t i = 0; i < in.size(); ++i) {
        // Gives an empty string past the end, so the look-ahead tests below need no bounds checks
        // of their own.
        const auto at = [&](size_t k) -> std::string {
            return k < in.size() ? in[k].s : std::string();
        };
        // The end of the word counts as a coda position too; the rules that must not apply at the
        // end test for it separately.
        const auto codaAfter = [&](size_t k) {
            return k >= in.size() || isBroadConsonant(in[k].s);
        };
        // "tempo" as t e j m p u: at e the next sounds are j and m, then the consonant p, so e~ is
        // stored and two sounds are skipped, giving t e~ p u. At the end of a word e j m stays as
        // it is.
        if (isBroadVowel(in[i].s) && at(i + 1) == "j" && (at(i + 2) == "m" || at(i + 2) == "n") &&
            in[i].s[0] == 'e' && codaAfter(i + 3) && i + 3 < in.size()) {
            Sound e = nasal(in[i]);
            e.s = "e~";
            s.push_back(e);
            i += 2;
        } else if (isBroadVowel(in[i].s) && (at(i + 1) == "m" || at(i + 1) == "n") &&
                   codaAfter(i + 2)) {
            // The nasal consonant is absorbed into the vowel: k a m p u becomes k a~ p u, and the
            // second pass makes that k 6~ p u. Before another vowel, as in k a m a, the m stays a
            // sound of its own.
            s.push_back(nasal(in[i]));
            i += 1;
        } else if (in[i].s == "e~" && at(i + 1) == "j" && i + 2 < in.size() &&
                   isBroadConsonant(in[i + 2].s)) {
            s.push_back(in[i]);
            i += 1;
        } else if (loose && in[i].s == "o" && at(i + 1) == "w") {
            s.push_back(in[i]);
            i += 1;
        } else {
            s.push_back(in[i]);
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        // Takes the mark off a vowel whose nasal consonant is still there. This has to come before
        // the a~ rule, so an a in that place stays a. The quality cleared when the vowel became
        // nasal is not restored, so such a vowel is not judged open or closed.
        if (i + 1 < s.size() && isBroadVowel(s[i].s) && s[i].s.back() == '~' &&
            isNasalConsonant(s[i + 1].s))
            s[i].s.pop_back();
        if (s[i].s == "a~") s[i].s = "6~";
        // Glides turn into vowels after the first pass, whose rules need to see j and w. The loose
        // form can therefore have more vowels than the strict one: p a j becomes p a i.
        if (loose && s[i].s == "j")
            s[i].s = "i";
        else if (loose && s[i].s == "w")
            s[i].s = "u";
    }
    return s;
}

BroadSounds symbols(const Sounds& sounds) {
    BroadSounds out;
    for (const Sound& x : sounds) out.push_back(x.s);
    return out;
}

Sounds soundsFromPhonetic(std::string_view p) {
    Sounds out;
    auto push = [&](std::string s) { out.push_back({std::move(s)}); };
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '[' || c == ']' || c == '/' || c == ' ') {
            ++i;
            continue;
        }
        if (c == '_') return {};  // a spelled word is not said with units
        auto starts = [&](std::string_view s) { return p.substr(i, s.size()) == s; };
        // Letter groups are tried before single letters, otherwise "nh" would come out as n and h.
        // A double "rr" is X and a single r stays r.
        if (starts("tch"))
            push("tS"), i += 3;
        else if (starts("dj"))
            push("dZ"), i += 2;
        else if (starts("nh"))
            push("J"), i += 2;
        else if (starts("lh"))
            push("L"), i += 2;
        else if (starts("rr"))
            push("X"), i += 2;
        else {
            // A capital letter carries the stress: "kAza" gives k a z a with the first a stressed.
            // The letter is lowered first so that one switch serves both cases.
            const bool upperCase = c >= 'A' && c <= 'Z';
            const char l = upperCase ? static_cast<char>(c - 'A' + 'a') : c;
            ++i;
            // Looks at the mark without consuming it. The next turn of the loop meets it again,
            // skips "^" and lets "~" nasalize the vowel.
            const char mark = i < p.size() ? p[i] : '\0';
            switch (l) {
                case 'a':
                    push(mark == '^' ? "6" : "a");
                    break;
                case 'e':
                case 'o':
                    push(std::string(1, l));
                    // Written plain it is open, with ^ closed; ~ takes the quality away.
                    out.back().quality = mark == '^' ? 'c' : mark == '~' ? 0 : 'o';
                    break;
                case 'i':
                case 'u':
                    push(std::string(1, l));
                    break;
                case '^':
                    break;
                case '~':
                    // Covers an a directly before the mark. With a glide between them, as in
                    // "ay~", the vowel becomes a~ here and fold turns it into 6~.
                    if (!out.empty() && out.back().s == "a") out.back().s = "6";
                    nasalizeLastVowel(out);
                    break;
                case 'y':
                    push("j");
                    break;
                case 'x':
                    push("S");
                    break;
                case 'j':
                    push("Z");
                    break;
                case 'c':
                case 'q':
                    push("k");
                    break;
                default:
                    push(std::string(1, l));
            }
            // A capital consonant or glide is read like its small form and marks no stress.
            if (upperCase && !out.empty() && isBroadVowel(out.back().s)) out.back().stressed = true;
        }
    }
    return out;
}

Sounds soundsFromEspeak(std::string_view m) {
    Sounds out;
    // Consonants between the mark and its vowel leave this set; the next call of vowel uses it up.
    // "'kaz&" therefore stresses the a, as "k'az&" does.
    bool stressNext = false;  // after the primary mark, until its vowel
    auto afterVowel = [&] { return !out.empty() && isBroadVowel(out.back().s); };
    auto push = [&](std::string s) { out.push_back({std::move(s)}); };
    auto vowel = [&](std::string s, char quality) {
        out.push_back({std::move(s), stressNext, quality});
        stressNext = false;
    };
    for (size_t i = 0; i < m.size();) {
        auto starts = [&](std::string_view s) { return m.substr(i, s.size()) == s; };
        const char c = m[i];
        // Two-character mnemonics come first: a "^" met alone is dropped, so "n^" would otherwise
        // be read as a plain n.
        if (starts("tS"))
            push("tS"), i += 2;
        else if (starts("dZ"))
            push("dZ"), i += 2;
        else if (starts("n^"))
            push("J"), i += 2;
        else if (starts("lj") || starts("l^"))
            push("L"), i += 2;
        else {
            ++i;
            // The next sound's letter, past stress and syllable marks.
            size_t n = i;
            // The rules for w and l depend on the following sound, and a mark in between must not
            // hide it: in "al'a" the l is followed by a and stays l.
            while (n < m.size() && std::string_view("',-:;#").find(m[n]) != std::string_view::npos)
                ++n;
            const char next = n < m.size() ? m[n] : '\0';
            switch (c) {
                case '\'':
                    stressNext = true;
                    break;
                case ',':
                case '-':
                case ':':
                case '#':
                case ';':
                // Dropping "@" along with the marks leaves out the epenthetic vowel, so "*@-" is
                // read as a single r.
                case '@':
                case '%':
                case '=':
                    break;
                case '&':
                    vowel("6", 0);
                    break;
                case 'a':
                    vowel("a", 0);
                    break;
                case 'e':
                case 'o':
                    vowel(std::string(1, c), 'c');
                    break;
                case 'E':
                case 'O':
                    vowel(std::string(1, static_cast<char>(c - 'A' + 'a')), 'o');
                    break;
                case 'i':
                case 'u':
                    vowel(std::string(1, c), 0);
                    break;
                case 'I':
                case 'y':
                    // Directly after a vowel this is the second half of a diphthong, so "eI" gives
                    // e j. After a consonant, a glide or nothing it is a full vowel and takes a
                    // pending stress.
                    if (afterVowel())
                        push("j");
                    else
                        vowel("i", 0);
                    break;
                case 'U':
                    if (afterVowel())
                        push("w");
                    else
                        vowel("u", 0);
                    break;
                case 'j':
                    push("j");
                    break;
                case 'w': {
                    // After a consonant and before no vowel, espeak's w is the final vowel u.
                    const bool vowelNext =
                        std::string_view("a&eEiIoOuU").find(next) != std::string_view::npos && next;
                    const bool consonantBefore =
                        !out.empty() && !isBroadVowel(out.back().s) && !isGlide(out.back().s);
                    // "kwa" keeps the glide and gives k w a, while a final "kw" gives k u. As a
                    // vowel it also takes a waiting stress mark.
                    if (consonantBefore && !vowelNext)
                        vowel("u", 0);
                    else
                        push("w");
                    break;
                }
                case '~':
                // N adds no consonant, it just colours the vowel before it: "saN" gives s a~,
                // which fold writes s 6~.
                case 'N':
                    nasalizeLastVowel(out);
                    break;
                case '*':
                case 'R':
                case 'r':
                    push("r");
                    break;
                case 'x':
                case 'h':
                    push("X");
                    break;
                case 'l': {
                    // A coda l is said as w.
                    const bool vowelNext =
                        std::string_view("a&eEiIoOuUjwy").find(next) != std::string_view::npos &&
                        next;
                    // "sala" keeps its l, "sal" gives s a w. The loose form then turns that w into
                    // u.
                    push(vowelNext ? "l" : "w");
                    break;
                }
                default:
                    // Small letters without a case above stand for themselves. Other characters,
                    // such as digits or unlisted capitals, are dropped without an error.
                    if (c >= 'a' && c <= 'z')
                        push(std::string(1, c));
                    else if (c == 'S' || c == 'Z')
                        push(std::string(1, c));
            }
        }
    }
    return out;
}

WordReading readingOf(const Sounds& sounds) {
    WordReading r;
    if (sounds.empty()) return r;
    r.strict = symbols(fold(sounds, false));
    // The stressed vowel is counted in the loose form so that a glide on one side and a full vowel
    // on the other do not shift the index. For k a z 6 with the first vowel stressed,
    // stressedVowel is 0 and vowels is 2.
    const Sounds loose = fold(sounds, true);
    r.loose = symbols(loose);
    for (const Sound& x : loose) {
        if (!isBroadVowel(x.s)) continue;
        // The first stressed vowel wins; later ones still add to the vowel count.
        if (x.stressed && r.stressedVowel < 0) {
            r.stressedVowel = r.vowels;
            r.stressedQuality = x.quality;
            r.stressedVowelLetter = x.s[0];
        }
        ++r.vowels;
    }
    if (r.stressedQuality && r.stressedVowelLetter != 'e' && r.stressedVowelLetter != 'o')
        r.stressedQuality = 0;
    // Keeps letter and quality set together or not at all, as a stressed i, a nasal e or an a has
    // neither.
    if (!r.stressedQuality) r.stressedVowelLetter = 0;
    return r;
}

}  // namespace

BroadSounds broadFromPhonetic(std::string_view p, bool loose) {
    return symbols(fold(soundsFromPhonetic(p), loose));
}

BroadSounds broadFromEspeak(std::string_view m, bool loose) {
    return symbols(fold(soundsFromEspeak(m), loose));
}

WordReading readPhonetic(std::string_view phonetic) {
    WordReading r = readingOf(soundsFromPhonetic(phonetic));
    // Counted in the strict form, where glides are not vowels: "pay" is p a j with one vowel,
    // though its loose form p a i has two. An unmarked word with several vowels keeps
    // stressedVowel at -1.
    const auto strictVowels = std::count_if(r.strict.begin(), r.strict.end(), isBroadVowel);
    if (r.stressedVowel < 0 && strictVowels == 1) {
        // The one vowel of an unmarked word (its glides are not vowels).
        for (const Sound& x : fold(soundsFromPhonetic(phonetic), true))
            if (isBroadVowel(x.s) && r.stressedVowel < 0) {
                r.stressedVowel = 0;
                if (x.quality && (x.s == "e" || x.s == "o")) {
                    r.stressedQuality = x.quality;
                    r.stressedVowelLetter = x.s[0];
                }
            }
    }
    return r;
}

WordReading readEspeak(std::string_view mnemonics) {
    return readingOf(soundsFromEspeak(mnemonics));
}

std::string joinSounds(const BroadSounds& sounds) {
    std::string s;
    for (const std::string& x : sounds) {
        if (!s.empty()) s += ' ';
        s += x;
    }
    return s;
}
