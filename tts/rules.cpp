#include "tts/rules.h"

#include <cstring>

#include "diphone/rule_file.h"
#include "text/chars.h"
#include "text/rule_context.h"
#include "tts/data_file.h"
#include "tts/latin1.h"
#include "tts/stress.h"
#include "tts/word_lists.h"

namespace tts {

namespace {

constexpr size_t kMaxContext = 5;
constexpr size_t kUsedOutput = 11;
constexpr char kUnstressMark = '\xa8';

bool oneOf(const char* set, char c) {
    return c != 0 && std::strchr(set, c) != nullptr;
}
bool isBackVowel(char c) {
    return oneOf("AOao\xc1\xc2\xd3\xd4\xe1\xe2\xf3\xf4", c);
}
bool isFrontVowel(char c) {
    return oneOf("EIei\xc9\xcd\xe9\xed", c);
}
// An acute or circumflex vowel: in a word written with one, the stressed one.
bool isMarkedVowel(char c) {
    return oneOf("\xc1\xc2\xc9\xca\xcd\xd3\xd4\xda\xe1\xe2\xe9\xea\xed\xf3\xf4\xfa", c);
}

bool isNRS(char c) {
    return oneOf("NRS", c);
}
bool isLMNRZ(char c) {
    return oneOf("LMNRZ", c);
}
bool isS(char c) {
    return c == 'S';
}
bool isConsonantButH(char c) {
    return isConsonantLetter(c) && c != 'H';
}
bool isConsonantButLR(char c) {
    return isConsonantLetter(c) && !oneOf("LR", c);
}

using Kind = text::ContextStep::Kind;

// The context symbols of portug.nrl (see its header). Accented vowels are
// letters of their own here, and # is a single vowel.
const text::ContextTable contextTable(
    {
        {'#', {{Kind::one, isRuleVowel}}},
        {'%', {{Kind::edge}}},
        {']', {{Kind::one, isBackVowel}}},
        {'_', {{Kind::one, isRuleVowel, nullptr, true}}},
        {'|', {{Kind::one, isNRS}}},
        // After the stressed syllable of a word with an accent mark: one or
        // more consonants, then the marked vowel.
        {'\'', {{Kind::run, isConsonantLetter}, {Kind::one, isMarkedVowel}}},
    },
    {
        {'#', {{Kind::one, isRuleVowel}}},
        {'%', {{Kind::edge}}},
        {'&', {{Kind::one, isLMNRZ}}},
        {'*', {{Kind::peek, isConsonantButLR}}},
        {'+', {{Kind::one, isFrontVowel}}},
        {'[', {{Kind::peek, isConsonantButH, nullptr, true}}},
        {'\\', {{Kind::optional, isS}}},
    });

// One chain per first character of the focus, in file order.
text::RuleChains rules(contextTable);

// The rule for word[p]; its chain is the letter as written.
const text::ContextRule* findRule(std::string_view word, int p) {
    return rules.find(word, static_cast<size_t>(p), byteOf(word[static_cast<size_t>(p)]));
}

const char* kPunctuation = "!(),.:;?";

}  // namespace

bool loadPronunciationRules(const std::string& path, std::string& error) {
    freePronunciationRules();
    std::vector<DataLine> lines;
    if (!readFrontEndFile(path, lines, error)) return false;
    for (const DataLine& line : lines) {
        if (line.text.empty() || line.text[0] == ';') continue;
        const diphone::RuleLineFields f = diphone::splitRuleLine(line.text);
        std::string why;
        if (f.missing)
            why = std::string("missing '") + f.missing + "' in left(focus)right=output";
        else if (f.focus.empty())
            why = "empty focus";
        else if (byteOf(f.focus[0]) < 32)
            why = "focus begins with a control character";
        else if (f.left.size() > kMaxContext || f.focus.size() > kMaxContext ||
                 f.right.size() > kMaxContext)
            why = "left, focus and right hold at most 5 characters";
        else if (f.output.size() > kUsedOutput)
            why = "output longer than 11 characters";
        if (!why.empty()) {
            error = dataLineError(path, line.number, why);
            freePronunciationRules();
            return false;
        }
        rules.add({f.left, f.focus, f.right, f.output});
    }
    return true;
}

void freePronunciationRules() {
    rules.clear();
}

void wordToPhonemes(std::string_view word, int stressPosition, PhonemeList& list) {
    const size_t first = list.size();
    const int n = static_cast<int>(word.size());
    std::string current;
    bool marked = false;
    int p = 1;
    while (p <= n) {
        const text::ContextRule* rule = findRule(word, p - 1);
        if (!rule) {
            ++p;  // a letter without a rule says nothing
            continue;
        }
        const std::string_view output = std::string_view(rule->output).substr(0, kUsedOutput);
        for (const char c : output) {
            if (stressPosition >= 1 && p >= stressPosition && !marked) {
                current += '>';
                marked = true;
            }
            if (c == '&') {
                list.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!output.empty()) {
            list.push_back(current);
            current.clear();
        }
        p += static_cast<int>(rule->focus.size());
    }
    list.push_back(current);
    // A stressed i or u is a vowel, never the glide the rules write for it
    // beside another vowel: Ra-ul, ju-iz.
    if (stressPosition >= 1 && stressPosition <= n) {
        const char letter = word[static_cast<size_t>(stressPosition - 1)];
        for (size_t k = first; k < list.size(); ++k) {
            if (list[k].empty() || list[k][0] != '>') continue;
            if (list[k] == ">y" && letter == 'I') list[k] = ">i";
            if (list[k] == ">w" && letter == 'U') list[k] = ">u";
            break;
        }
    }
    // A stressed closed a before m or n is nasal ("cama", "ano"); the rules
    // cannot see the stress, so it is settled here.
    for (size_t k = first; k + 1 < list.size(); ++k)
        if (list[k] == ">@" && (list[k + 1] == "m" || list[k + 1] == "n")) list[k] = ">an";
}

PhonemeList phonetizeLines(const std::vector<std::string>& taggedLines) {
    PhonemeList list;
    for (const std::string& tagged : taggedLines) {
        list.push_back(";" + tagged);
        const std::string w =
            text::upperCp1252(tagged.size() > 4 ? tagged.substr(4) : std::string());
        if (w.empty()) {
            list.push_back("__");
            list.push_back("");
        } else if (w[0] == ' ' || oneOf(kPunctuation, w[0])) {
            if (w[0] != ' ') list.push_back(std::string("_") + w[0]);
        } else {
            const std::string respelled = applyExceptions(w);
            // Short words are unstressed unless written with a stress of their
            // own; a respelling that only opens a vowel (A=\xc1) does not count.
            const bool unstressed = isUnstressedWord(respelled) && !hasWrittenStress(w);
            const int stress = unstressed ? 0 : findStressPosition(respelled);
            wordToPhonemes(respelled, stress, list);
        }
    }
    list.push_back("__");
    // A word-final r2, s2 or s is linked to a next word that begins with a
    // vowel, the reduced a (@) among them.
    for (size_t h = 3; h + 1 < list.size(); ++h) {
        if (list[h].empty() || list[h][0] != ';') continue;
        std::string next = list[h + 1];
        if (!next.empty() && (next[0] == '>' || next[0] == kUnstressMark)) next.erase(0, 1);
        if (next.empty() || !oneOf("@aeiouwy", next[0])) continue;
        std::string& last = list[h - 2];
        const size_t mark = !last.empty() && last[0] == '>' ? 1 : 0;
        if (last.compare(mark, std::string::npos, "r2") == 0)
            last.replace(mark, 2, "r");
        else if (last.compare(mark, std::string::npos, "s2") == 0 ||
                 last.compare(mark, std::string::npos, "s") == 0)  // -ãos ends in s
            last.replace(mark, std::string::npos, "z");
    }
    return list;
}

}  // namespace tts
