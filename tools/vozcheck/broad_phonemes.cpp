#include "tools/vozcheck/broad_phonemes.h"

namespace {

bool isBroadVowel(const std::string& s) {
    return !s.empty() && std::string_view("a6eiou").find(s[0]) != std::string_view::npos;
}
bool isGlide(const std::string& s) {
    return s == "w" || s == "j";
}
bool isNasalConsonant(const std::string& s) {
    return s == "m" || s == "n" || s == "J";
}

// Nasalizes the last vowel, also when a glide follows it ("&U~", "eIN").
void nasalizeLastVowel(BroadSounds& out) {
    for (size_t i = out.size(); i-- > 0;) {
        if (isBroadVowel(out[i])) {
            if (out[i].back() != '~') out[i] += '~';
            return;
        }
        if (!isGlide(out[i])) return;
    }
}

bool isBroadConsonant(const std::string& s) {
    return !s.empty() && !isBroadVowel(s) && !isGlide(s);
}

// Shared folding of differences that are notation or free variation:
//  - a vowel before m or n and a consonant (or the end) is a nasal vowel, as is
//    espeak's "eI" before them ("tempo": t eI m p U);
//  - espeak's nasal e with a glide before a consonant is the nasal vowel;
//  - a nasal vowel before m, n or nh is not told apart from an oral one;
//  - loose only: "ou" is said o, and a glide is the vowel of its quality
//    (hiatus or diphthong is not compared).
BroadSounds fold(const BroadSounds& in, bool loose) {
    BroadSounds s;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto at = [&](size_t k) -> std::string {
            return k < in.size() ? in[k] : std::string();
        };
        const auto codaAfter = [&](size_t k) { return k >= in.size() || isBroadConsonant(in[k]); };
        if (isBroadVowel(in[i]) && at(i + 1) == "j" && (at(i + 2) == "m" || at(i + 2) == "n") &&
            in[i][0] == 'e' && codaAfter(i + 3) && i + 3 < in.size()) {
            s.push_back("e~");
            i += 2;
        } else if (isBroadVowel(in[i]) && (at(i + 1) == "m" || at(i + 1) == "n") &&
                   codaAfter(i + 2)) {
            s.push_back(in[i].back() == '~' ? in[i] : in[i] + "~");
            i += 1;
        } else if (in[i] == "e~" && at(i + 1) == "j" && i + 2 < in.size() &&
                   isBroadConsonant(in[i + 2])) {
            s.push_back(in[i]);
            i += 1;
        } else if (loose && in[i] == "o" && at(i + 1) == "w") {
            s.push_back("o");
            i += 1;
        } else {
            s.push_back(in[i]);
        }
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (i + 1 < s.size() && isBroadVowel(s[i]) && s[i].back() == '~' &&
            isNasalConsonant(s[i + 1]))
            s[i].pop_back();
        if (loose && s[i] == "j")
            s[i] = "i";
        else if (loose && s[i] == "w")
            s[i] = "u";
    }
    return s;
}

}  // namespace

BroadSounds broadFromPhonetic(std::string_view p, bool loose) {
    BroadSounds out;
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '[' || c == ']' || c == '/' || c == ' ') {
            ++i;
            continue;
        }
        if (c == '_') return {};  // a spelled word is not said with units
        auto starts = [&](std::string_view s) { return p.substr(i, s.size()) == s; };
        if (starts("tch"))
            out.push_back("tS"), i += 3;
        else if (starts("dj"))
            out.push_back("dZ"), i += 2;
        else if (starts("nh"))
            out.push_back("J"), i += 2;
        else if (starts("lh"))
            out.push_back("L"), i += 2;
        else if (starts("rr"))
            out.push_back("X"), i += 2;
        else {
            const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            ++i;
            switch (l) {
                case 'a':
                    out.push_back(i < p.size() && p[i] == '^' ? "6" : "a");
                    break;
                case 'e':
                case 'i':
                case 'o':
                case 'u':
                    out.push_back(std::string(1, l));
                    break;
                case '^':
                    break;
                case '~':
                    if (!out.empty() && out.back() == "a") out.back() = "6";
                    nasalizeLastVowel(out);
                    break;
                case 'y':
                    out.push_back("j");
                    break;
                case 'x':
                    out.push_back("S");
                    break;
                case 'j':
                    out.push_back("Z");
                    break;
                case 'c':
                case 'q':
                    out.push_back("k");
                    break;
                default:
                    out.push_back(std::string(1, l));
            }
        }
    }
    return fold(out, loose);
}

BroadSounds broadFromEspeak(std::string_view m, bool loose) {
    BroadSounds out;
    auto afterVowel = [&] { return !out.empty() && isBroadVowel(out.back()); };
    for (size_t i = 0; i < m.size();) {
        auto starts = [&](std::string_view s) { return m.substr(i, s.size()) == s; };
        const char c = m[i];
        if (starts("tS"))
            out.push_back("tS"), i += 2;
        else if (starts("dZ"))
            out.push_back("dZ"), i += 2;
        else if (starts("n^"))
            out.push_back("J"), i += 2;
        else if (starts("lj") || starts("l^"))
            out.push_back("L"), i += 2;
        else {
            ++i;
            // The next sound's letter, past stress and syllable marks.
            size_t n = i;
            while (n < m.size() && std::string_view("',-:;#").find(m[n]) != std::string_view::npos)
                ++n;
            const char next = n < m.size() ? m[n] : '\0';
            switch (c) {
                case '\'':
                case ',':
                case '-':
                case ':':
                case '#':
                case ';':
                case '@':
                case '%':
                case '=':
                    break;
                case '&':
                    out.push_back("6");
                    break;
                case 'a':
                    out.push_back("a");
                    break;
                case 'e':
                case 'E':
                    out.push_back("e");
                    break;
                case 'o':
                case 'O':
                    out.push_back("o");
                    break;
                case 'i':
                    out.push_back("i");
                    break;
                case 'u':
                    out.push_back("u");
                    break;
                case 'I':
                case 'y':
                    out.push_back(afterVowel() ? "j" : "i");
                    break;
                case 'U':
                    out.push_back(afterVowel() ? "w" : "u");
                    break;
                case 'j':
                    out.push_back("j");
                    break;
                case 'w': {
                    // After a consonant and before no vowel, espeak's w is the final vowel u.
                    const bool vowelNext =
                        std::string_view("a&eEiIoOuU").find(next) != std::string_view::npos && next;
                    const bool consonantBefore =
                        !out.empty() && !isBroadVowel(out.back()) && !isGlide(out.back());
                    out.push_back(consonantBefore && !vowelNext ? "u" : "w");
                    break;
                }
                case '~':
                case 'N':
                    nasalizeLastVowel(out);
                    break;
                case '*':
                case 'R':
                case 'r':
                    out.push_back("r");
                    break;
                case 'x':
                case 'h':
                    out.push_back("X");
                    break;
                case 'l': {
                    // A coda l is said as w.
                    const bool vowelNext =
                        std::string_view("a&eEiIoOuUjwy").find(next) != std::string_view::npos &&
                        next;
                    out.push_back(vowelNext ? "l" : "w");
                    break;
                }
                default:
                    if (c >= 'a' && c <= 'z')
                        out.push_back(std::string(1, c));
                    else if (c == 'S' || c == 'Z')
                        out.push_back(std::string(1, c));
            }
        }
    }
    return fold(out, loose);
}

std::string joinSounds(const BroadSounds& sounds) {
    std::string s;
    for (const std::string& x : sounds) {
        if (!s.empty()) s += ' ';
        s += x;
    }
    return s;
}
