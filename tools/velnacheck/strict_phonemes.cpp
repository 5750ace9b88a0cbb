#include "tools/velnacheck/strict_phonemes.h"

#include <map>

namespace {

// Only the first character counts, so a nasal "e~" is a vowel as well.
bool isVowel(const std::string& s) {
    return !s.empty() && std::string_view("a6eEioOu").find(s[0]) != std::string_view::npos;
}
bool isGlide(const std::string& s) {
    return s == "j" || s == "w";
}
bool isConsonant(const std::string& s) {
    return !s.empty() && !isVowel(s) && !isGlide(s);
}

bool isVoicingNext(const std::string& name) {
    return name == "b" || name == "d" || name == "g" || name == "m" || name == "n" || name == "v" ||
           name == "z";
}

// Drops the stress mark, so that neighbours compare equal whether stressed or not.
std::string bare(const std::string& name) {
    return !name.empty() && name[0] == '>' ? name.substr(1) : name;
}

// Nasalizes the last vowel, also past a glide after it ("&U~", "eIN").
void nasalizeLastVowel(StrictSounds& out) {
    // The test comes before the decrement, so an empty list ends the loop without the unsigned
    // index wrapping.
    for (size_t i = out.size(); i-- > 0;) {
        if (isVowel(out[i])) {
            // A second nasal mark on the same vowel adds nothing.
            if (out[i].back() != '~') out[i] += '~';
            return;
        }
        // A consonant ends the walk back, so a vowel of an earlier syllable is never touched.
        if (!isGlide(out[i])) return;
    }
}

// espeak writes a nasal vowel before a consonant as the vowel, a glide or not,
// and the nasal consonant ("t'eImpU", "p'eINtSy"): one nasal vowel.
StrictSounds foldEspeakNasals(const StrictSounds& in) {
    StrictSounds s;
    // Past the end it gives an empty string, which matches no symbol, so the tests below need no
    // bounds checks of their own.
    const auto at = [&](size_t k) { return k < in.size() ? in[k] : std::string(); };
    const auto consonantOrEnd = [&](size_t k) { return k >= in.size() || isConsonant(in[k]); };
    for (size_t i = 0; i < in.size(); ++i) {
        const bool nasal = at(i + 1) == "m" || at(i + 1) == "n";
        if (isVowel(in[i]) && in[i][0] == 'e' && at(i + 1) == "j" &&
            (at(i + 2) == "m" || at(i + 2) == "n") && consonantOrEnd(i + 3)) {
            // "t e j m p u" becomes "t e~ p u": the glide and the nasal are both used up. Before a
            // vowel the nasal keeps its own place, since it begins the next syllable.
            s.push_back("e~");
            i += 2;
        } else if (isVowel(in[i]) && nasal && consonantOrEnd(i + 2)) {
            s.push_back(in[i].back() == '~' ? in[i] : in[i] + "~");
            // Skips the nasal consonant, which now lives on as the tilde of the vowel.
            i += 1;
        } else if (in[i] == "e~" && at(i + 1) == "j" && i + 2 < in.size() &&
                   isConsonant(in[i + 2]) && !(i + 3 == in.size() && in[i + 2] == "s")) {
            // (but a final "-ens" keeps its glide: "parabéns")
            s.push_back(in[i]);
            // Skips the glide, so that "e~ j" before a consonant matches br4's plain "en".
            i += 1;
        } else {
            s.push_back(in[i]);
        }
    }
    return s;
}

}  // namespace

StrictSounds strictFromBr4(const std::vector<std::string>& names) {
    StrictSounds out;
    for (const SaidSound& s : saidFromBr4(names)) out.push_back(s.sound);
    return out;
}

bool isStrictVowel(std::string_view sound) {
    return isVowel(std::string(sound));
}

SaidSounds saidFromBr4(const std::vector<std::string>& names, const std::vector<bool>* wordStarts) {
    static const std::map<std::string, std::string> kMap = {
        {"@", "6"},   {"an", "6~"}, {"ee", "E"}, {"en", "e~"}, {"in", "i~"}, {"oo", "O"},
        {"on", "o~"}, {"un", "u~"}, {"y", "j"},  {"m2", "w"},  {"rr", "X"},  {"h", "X"},
        {"r2", "R"},  {"s2", "s"},  {"x", "S"},  {"j", "Z"},   {"lh", "L"},  {"nh", "J"}};
    SaidSounds out;
    bool pending = false;  // a ">" not yet given to a vowel
    const auto push = [&](const std::string& sound) {
        const bool vowel = isVowel(sound);
        out.push_back({sound, vowel && pending});
        if (vowel) pending = false;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string n = bare(names[i]);
        if (n != names[i]) pending = true;
        const std::string next = i + 1 < names.size() ? bare(names[i + 1]) : "";
        const std::string prev = i > 0 ? bare(names[i - 1]) : "";
        if ((n == "t" || n == "d") && (next == "i" || next == "in" || next == "y")) {
            push(n == "t" ? "tS" : "dZ");
        } else if ((n == "d" && next == "j") || (n == "t" && next == "x")) {
            push(n == "d" ? "dZ" : "tS");
            if (bare(names[i + 1]) != names[i + 1]) pending = true;
            ++i;
        } else if (n == "l" && next == "y") {
            push("L");
            if (bare(names[i + 1]) != names[i + 1]) pending = true;
            ++i;
        } else if (n == "s2" && isVoicingNext(next)) {
            // br4's coda s has no z beside it before a consonant: it is one
            // sound whose end takes the voicing of what follows. Before b, d,
            // g, m, n, v and z the last quarter of it is voiced (periodicity
            // 0.50-0.95, as a z before a vowel), before p, t, k, f, x it stays
            // 0.24-0.42; before rr, l and j it stays unvoiced too (0.31-0.44).
            push("z");
        } else if (n == "in" && (prev == "en" || prev == "un") &&
                   !(wordStarts && i < wordStarts->size() && (*wordStarts)[i])) {
            push("j");  // the glide of the nasal diphthongs of "bem" and "muito"
        } else if (n == "m2" && !out.empty() && out.back().sound == "6") {
            out.back().sound = "6~";
            push("w");
        } else {
            const auto hit = kMap.find(n);
            push(hit == kMap.end() ? n : hit->second);
        }
    }
    return out;
}

StrictSounds strictFromEspeak(std::string_view m) {
    StrictSounds out;
    const auto afterVowel = [&] { return !out.empty() && isVowel(out.back()); };
    for (size_t i = 0; i < m.size();) {
        const auto starts = [&](std::string_view s) { return m.substr(i, s.size()) == s; };
        // Pairs go first; read singly, "tS" would come out as the two sounds t and S.
        if (starts("tS") || starts("dZ")) {
            out.push_back(std::string(m.substr(i, 2)));
            i += 2;
            continue;
        }
        if (starts("n^")) {
            out.push_back("J");
            i += 2;
            continue;
        }
        if (starts("lj") || starts("l^")) {
            out.push_back("L");
            i += 2;
            continue;
        }
        // i now stands after c, so every branch below has used up exactly one character.
        const char c = m[i++];
        size_t n = i;  // the next sound, past stress and syllable marks
        while (n < m.size() && std::string_view("',-:;#").find(m[n]) != std::string_view::npos) ++n;
        const char next = n < m.size() ? m[n] : '\0';
        switch (c) {
            case '\'':
            case ',':
            case '-':
            case ':':
            case '#':
            case ';':
            case '%':
            case '=':
            case '@':  // an epenthetic vowel, not a phoneme of the word
                break;
            case '&':
                out.push_back("6");
                break;
            case 'a':
            case 'e':
            case 'E':
            case 'i':
            case 'o':
            case 'O':
            case 'u':
                out.push_back(std::string(1, c));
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
                // After a consonant and before no vowel, espeak's w is the vowel u.
                const bool vowelNext =
                    next && std::string_view("a&eEiIoOuU").find(next) != std::string_view::npos;
                out.push_back(!out.empty() && isConsonant(out.back()) && !vowelNext ? "u" : "w");
                break;
            }
            case '~':
            case 'N':
                nasalizeLastVowel(out);
                break;
            case '*':
                // The tap; before espeak's epenthetic @ or at the end, the coda r.
                out.push_back(next == '@' || next == '\0' ? "R" : "r");
                break;
            // The letters trade places: espeak's R is written r here, and its r is written R.
            case 'R':
                out.push_back("r");
                break;
            case 'r':
                out.push_back("R");
                break;
            case 'x':
            case 'h':
                out.push_back("X");
                break;
            case 'l': {
                const bool vowelNext =
                    next && std::string_view("a&eEiIoOuUjwy").find(next) != std::string_view::npos;
                // An l with no vowel or glide after it is written w, also at the end of the word.
                out.push_back(vowelNext ? "l" : "w");
                break;
            }
            default:
                // Other lower-case letters, S and Z stand for themselves; any other mark is
                // dropped.
                if ((c >= 'a' && c <= 'z') || c == 'S' || c == 'Z')
                    out.push_back(std::string(1, c));
        }
    }
    return foldEspeakNasals(out);
}

SaidSounds saidFromEspeak(std::string_view line) {
    SaidSounds out;
    size_t start = 0;
    while (start < line.size()) {
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        size_t end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end == start) break;
        const std::string_view word = line.substr(start, end - start);
        const size_t first = out.size();
        size_t vowels = 0;
        for (const std::string& s : strictFromEspeak(word)) {
            out.push_back({s, false});
            if (isVowel(s)) ++vowels;
        }
        // Each primary mark stresses the vowel after it: the vowels of the word
        // up to the mark, with one vowel put after it, less one.
        for (size_t mark = word.find('\''); mark != std::string_view::npos;
             mark = word.find('\'', mark + 1)) {
            size_t before = 0;
            for (const std::string& s : strictFromEspeak(std::string(word.substr(0, mark)) + "a"))
                if (isVowel(s)) ++before;
            if (before == 0 || before > vowels) continue;
            size_t seen = 0;
            for (size_t k = first; k < out.size(); ++k)
                if (isVowel(out[k].sound) && ++seen == before) out[k].stressed = true;
        }
        start = end;
    }
    return out;
}
