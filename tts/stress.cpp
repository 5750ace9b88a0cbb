#include "tts/stress.h"

#include <cstring>
#include <string>

#include "text/chars.h"
#include "tts/latin1.h"

namespace tts {

namespace {

bool oneOf(const char* set, char c) {
    return c != 0 && std::strchr(set, c) != nullptr;
}
// An acute or circumflex marks the stressed vowel outright; a tilde or grave
// only where the word has neither (the ã of "órgão" is not stressed).
bool isAcuteOrCircumflex(char c) {
    return oneOf("\xe1\xe2\xe9\xea\xed\xf3\xf4\xfa", c);
}
bool isAccentedVowel(char c) {
    return isAcuteOrCircumflex(c) || oneOf("\xe0\xe3\xf5", c);
}
bool isVowel(char c) {
    return oneOf("aeiouwy\xfc", c);
}

enum class State {
    Start,
    FinalVowel,
    SeekPenult,
    PenultHigh,
    UBeforeFinal,
    UBeforePenult,
    FinalU,
    FinalI,
    UBeforeI,
    FinalConsonant,
    FinalM
};

}  // namespace

bool isUnstressedWord(std::string_view word) {
    // Words that lean on the next one; "não" and "sim" are answers and
    // negations, heard stressed.
    static const char* const kFunctionWords[] = {"POR", "DAS", "DOS", "COM"};
    // Short words are articles, prepositions and pronouns that lean, except the
    // subject pronoun and a word whose vowel is nasal by a tilde ("lã").
    if (word.size() < 3)
        return word != "EU" && word.find('\xc3') == std::string_view::npos &&
               word.find('\xd5') == std::string_view::npos;
    for (const char* w : kFunctionWords)
        if (word == w) return true;
    return false;
}

bool hasWrittenStress(std::string_view word) {
    for (const char c : word)
        if (isAcuteOrCircumflex(text::lowerCp1252(c))) return true;
    return false;
}

int findStressPosition(std::string_view input) {
    const std::string w = text::lowerCp1252(input);
    const int n = static_cast<int>(w.size());
    bool anyVowel = false;
    int tilde = 0;
    for (int i = n; i >= 1; --i) {
        if (isAcuteOrCircumflex(w[i - 1])) return i;
        if (!tilde && isAccentedVowel(w[i - 1])) tilde = i;
        anyVowel = anyVowel || isVowel(w[i - 1]);
    }
    // A diminutive moves the stress off the tilde: pãozinho, irmãzinha.
    if (tilde && (w.find("zinh", static_cast<size_t>(tilde)) != std::string::npos ||
                  w.find("zit", static_cast<size_t>(tilde)) != std::string::npos))
        tilde = 0;
    if (tilde) return tilde;
    if (!anyVowel) return 0;
    State state = State::Start;
    int r = 0;
    bool finalS = false;
    // An i between two vowels is the glide of the vowel before it (mei-a,
    // prai-a, apoi-o), unless that vowel is the u of gu or qu (gui-a).
    auto glideAt = [&](int i) {
        if (w[i - 1] != 'i' || i < 2 || !isVowel(w[i - 2])) return false;
        return !(w[i - 2] == 'u' && i >= 3 && (w[i - 3] == 'g' || w[i - 3] == 'q'));
    };
    for (int i = n; i >= 1; --i) {
        const char c = w[i - 1];
        const bool aeo = oneOf("aeo", c);
        switch (state) {
            case State::Start:
                if (aeo)
                    r = i, state = State::FinalVowel;
                else if (c == 'i')
                    r = i, state = State::FinalI;
                else if (c == 'u')
                    r = i, state = State::FinalU;
                else if (c == 's')
                    finalS = true, state = State::Start;
                else if (c == 'm' || (c == 'n' && finalS))  // -ns is the plural of -m
                    state = State::FinalM;
                else
                    state = State::FinalConsonant;
                break;
            case State::FinalVowel:
                if (c == 'u')
                    state = State::UBeforeFinal;
                else if (isVowel(c))
                    return glideAt(i) ? i - 1 : i;
                else
                    state = State::SeekPenult;
                break;
            case State::SeekPenult:
                if (aeo) return i;
                if (c == 'i' || c == 'u') r = i, state = State::PenultHigh;
                break;
            case State::PenultHigh:
                // a vowel before "inh" leaves the i its own syllable: mo-i-nho
                if (aeo) return w[r - 1] == 'i' && w.compare(r, 2, "nh") == 0 ? r : i;
                if (c != 'u') return r;
                state = State::UBeforePenult;
                break;
            case State::UBeforeFinal:
                // gu, qu: the u is no vowel of its own.
                if (c == 'g' || c == 'q')
                    r = i + 2, state = State::SeekPenult;
                else
                    return i + 1;
                break;
            case State::UBeforePenult:
            case State::UBeforeI:
                return c == 'g' || c == 'q' ? i + 2 : i + 1;
            case State::FinalU:
                return oneOf("aeio", c) ? i : r;
            case State::FinalI:
                if (aeo)
                    r = i;
                else if (c == 'u')
                    state = State::UBeforeI;
                else
                    return r;
                break;
            case State::FinalConsonant:
                if (isVowel(c)) return i;
                break;
            case State::FinalM:
                if (oneOf("iou", c)) return i;
                if (c == 'a' || c == 'e')
                    r = i, state = State::FinalVowel;
                else
                    state = State::Start;
                break;
        }
    }
    return r;
}

}  // namespace tts
