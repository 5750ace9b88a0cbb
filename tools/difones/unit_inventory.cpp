/*
 * Lists the unit names the loaded rules can form, and turns a name into phones with durations and
 * then into mbrola's input text. A name is split into an accent mark and sound symbols, the
 * symbols are mapped to voice phones, and context phones are put around them so that the unit can
 * be cut out of running speech. The translation rules must be loaded before the names are listed.
 * The set of missing diphones, which a caller gathers by playing the pair sequence, must be filled
 * before planning, since it decides both the context and whether a unit can be built.
 */
#include "tools/difones/unit_inventory.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "diphone/phonetic_tokens.h"
#include "diphone/translator.h"

using namespace diphone;

// Silence stands first because everyPairSequence starts and ends its walk at the first entry.
const std::vector<std::string> kBr4Phonemes = {
    "_",  "a",  "@",  "an", "b",  "d", "e",  "ee", "en", "f", "g",  "h",  "i",
    "in", "j",  "k",  "l",  "lh", "m", "m2", "n",  "nh", "o", "on", "oo", "p",
    "r",  "r2", "rr", "s",  "s2", "t", "u",  "un", "v",  "w", "x",  "y",  "z"};

namespace {

// The leading '$' counts, which leaves seven characters for sounds and mark.
constexpr size_t kNameMax = 8;

// Each unit of the string, and its falling variant for the end of a word.
void addUnitsOf(const std::string& phonetic, std::set<std::string>& names) {
    for (const PlannedUnit& u : planPhonetic(phonetic)) {
        const std::string key = unitKey(u.name);
        // Drops whatever is not a '$' unit with at least one character after the sign. The set
        // absorbs the many repeats that different rule combinations give.
        if (key.size() < 2 || key[0] != '$' || key.size() > kNameMax) continue;
        names.insert(key);
        const std::string falling = wordFinalName(key);
        if (!falling.empty()) names.insert(falling);
    }
}

// Sound symbols of a unit name, longest first.
const char* const kSymbols[] = {"TCH", "DJ", "NH", "LH", "RR", "KS", "A", "E", "I", "O", "U",
                                "W",   "Y",  "B",  "C",  "D",  "F",  "G", "J", "K", "L", "M",
                                "N",   "P",  "Q",  "R",  "S",  "T",  "V", "X", "Z"};

// W and Y are not vowels here, so after a vowel they land in the tail and are treated as glides.
bool isVowelSymbol(const std::string& s) {
    return s == "A" || s == "E" || s == "I" || s == "O" || s == "U";
}

std::string vowelPhone(const std::string& v, char mark) {
    static const std::map<std::string, std::string> plain = {
        {"A", "a"}, {"E", "ee"}, {"I", "i"}, {"O", "oo"}, {"U", "u"}};
    static const std::map<std::string, std::string> closed = {
        {"A", "@"}, {"E", "e"}, {"I", "i"}, {"O", "o"}, {"U", "u"}};
    static const std::map<std::string, std::string> nasal = {
        {"A", "an"}, {"E", "en"}, {"I", "in"}, {"O", "on"}, {"U", "un"}};
    return (mark == '~' ? nasal : mark == '^' ? closed : plain).at(v);
}

// An onset consonant before a vowel; "i" says whether that vowel is an i, which
// palatalizes t and d in the voice itself.
std::vector<std::string> consonantPhones(const std::string& c, bool beforeI, bool alone) {
    // TCHA becomes t y a, but TCHI just t i, as the y would be one palatalization too many.
    if (c == "TCH")
        return beforeI ? std::vector<std::string>{"t"} : std::vector<std::string>{"t", "y"};
    if (c == "DJ")
        return beforeI ? std::vector<std::string>{"d"} : std::vector<std::string>{"d", "y"};
    if (c == "KS") return {"k", "s"};
    if (c == "C" || c == "Q") return {"k"};
    // An R that is the whole unit closes a syllable and takes r2; in an onset or next to another
    // consonant it is r.
    if (c == "R") return {alone ? "r2" : "r"};
    if (c == "W") return {"w"};
    if (c == "Y") return {"y"};
    // The remaining symbols are spelled like their phones but for case: NH gives nh, RR gives rr.
    std::string p = c;
    for (char& ch : p) ch = static_cast<char>(ch - 'A' + 'a');
    return {p};
}

// Consonants and glides have fixed lengths; phones not in the table are vowels. A diphthong's
// vowel is shortened because the glide adds its own time: a alone lasts 135 ms, a y lasts 95 + 75
// = 170 ms.
int durationOf(const std::string& phone, bool inDiphthong) {
    static const std::map<std::string, int> ms = {
        {"p", 75},  {"t", 75}, {"k", 75},  {"b", 65},  {"d", 65}, {"g", 65}, {"f", 95},  {"s", 100},
        {"x", 100}, {"v", 75}, {"z", 80},  {"j", 80},  {"m", 70}, {"n", 70}, {"nh", 75}, {"l", 60},
        {"lh", 80}, {"r", 35}, {"rr", 85}, {"r2", 65}, {"h", 70}, {"w", 75}, {"y", 75}};
    if (auto it = ms.find(phone); it != ms.end()) return it->second;
    const bool nasal = phone.size() == 2 && phone[1] == 'n';
    if (inDiphthong) return nasal ? 110 : 95;
    return nasal ? 145 : 135;
}

// The glides w and y count as consonants here, so a unit starting with one gets a vowel before it.
bool isVowelPhone(const std::string& p) {
    return p == "a" || p == "@" || p == "an" || p == "e" || p == "ee" || p == "en" || p == "i" ||
           p == "in" || p == "o" || p == "oo" || p == "on" || p == "u" || p == "un";
}

// The set holds pairs spelled as the voice reports them, such as "lh-_".
bool lacks(const DiphoneSet& missing, const std::string& a, const std::string& b) {
    return missing.count(a + "-" + b) != 0;
}

}  // namespace

std::vector<std::string> listUnitNames(const std::vector<std::string>& texts) {
    std::set<std::string> names;
    const std::vector<std::string> outputs = translationRuleOutputs();
    // An output with a space in it holds a vowel segment; those without one can stand before
    // another segment.
    std::vector<std::string> consonantal;
    for (const std::string& o : outputs)
        if (o.find(' ') == std::string::npos && !o.empty()) consonantal.push_back(o);
    // Every segment alone, and every vowel segment after every consonant segment:
    // a vowel segment ends its token and the player splits longer consonant runs
    // into single consonants, so these are the units the rules can form.
    for (const std::string& o : outputs) addUnitsOf("[" + o + "]", names);
    for (const std::string& c : consonantal)
        for (const std::string& o : outputs)
            if (o.find(' ') != std::string::npos) addUnitsOf("[" + c + "/" + o + "]", names);
    // A stop or f/v with r or l before a vowel is one unit of its own.
    for (const char* cluster : {"p/r", "b/r", "t/r", "d/r", "k/r", "g/r", "f/r", "v/r", "p/l",
                                "b/l", "t/l", "d/l", "k/l", "g/l", "f/l", "v/l"})
        for (const std::string& o : outputs)
            if (o.find(' ') != std::string::npos && !o.empty() &&
                std::string("aeiouAEIOU").find(o[0]) != std::string::npos)
                addUnitsOf("[" + std::string(cluster) + "/" + o + "]", names);
    for (const std::string& text : texts) addUnitsOf(translateToPhonetic(text), names);
    // What the player decomposes a missing unit into.
    for (const char* fallback :
         {"$NN", "$A", "$E", "$I", "$O", "$U", "$ACIRC", "$ECIRC", "$OCIRC", "$W", "$Y"})
        names.insert(fallback);
    // Copied from the set, so the names come out sorted and without duplicates.
    return {names.begin(), names.end()};
}

// The plan may be partly filled when this returns false, so use it only after true.
bool planUnitPhones(const std::string& unitName, const DiphoneSet& missing, PhonePlan& plan,
                    std::string& why) {
    plan = PhonePlan{};
    if (unitName.size() < 2 || (unitName[0] != '$' && unitName[0] != '%')) {
        why = "not a unit name";
        return false;
    }
    // The sign is dropped, so $KA and %KA get the same phones and differ only in the pitch given
    // to phoText.
    std::string body = unitName.substr(1);
    char mark = 0;
    // The mark comes off before the symbols are read, or its letters would be taken for sounds:
    // AWTIL leaves AW with '~'. The size tests require something before the mark.
    if (body.size() > 4 && body.ends_with("CIRC"))
        mark = '^', body.resize(body.size() - 4);
    else if (body.size() > 3 && body.ends_with("TIL"))
        mark = '~', body.resize(body.size() - 3);
    std::vector<std::string> symbols;
    for (size_t i = 0; i < body.size();) {
        bool found = false;
        // The first match wins, hence the longest-first order: were T tried before TCH, the H left
        // over would match nothing.
        for (const char* s : kSymbols) {
            const std::string sym = s;
            if (body.compare(i, sym.size(), sym) == 0) {
                symbols.push_back(sym);
                i += sym.size();
                found = true;
                break;
            }
        }
        if (!found) {
            why = std::string("no sound for '") + body[i] + "'";
            return false;
        }
    }
    // The first vowel divides the onset from the tail; the value symbols.size() means there is
    // none.
    size_t vowel = symbols.size();
    for (size_t i = 0; i < symbols.size(); ++i)
        if (isVowelSymbol(symbols[i])) {
            vowel = i;
            break;
        }
    std::vector<std::string> own;
    if (vowel == symbols.size()) {
        // No vowel: a coda consonant, a glide, or the nasal murmur "$NN".
        if (mark) {
            why = "a mark without a vowel";
            return false;
        }
        // Read symbol by symbol, this would become two n phones.
        if (body == "NN")
            own = {"n"};
        else
            for (const std::string& s : symbols)
                for (const std::string& p : consonantPhones(s, false, symbols.size() == 1))
                    own.push_back(p);
    } else {
        const bool beforeI = symbols[vowel] == "I";
        for (size_t i = 0; i < vowel; ++i)
            for (const std::string& p : consonantPhones(symbols[i], beforeI, false))
                own.push_back(p);
        const std::vector<std::string> tail(symbols.begin() + static_cast<long>(vowel) + 1,
                                            symbols.end());
        if (tail.empty()) {
            own.push_back(vowelPhone(symbols[vowel], mark));
        } else if (tail.size() == 1 && (tail[0] == "W" || tail[0] == "Y")) {
            // So AWTIL gives @ un, OYTIL gives on y, and EYTIL gives e in, with the closed vowel
            // before the nasal glide.
            if (mark == '~') {
                // The voice has no nasal glides: a nasal diphthong glides into a nasal i or u.
                const std::string& v = symbols[vowel];
                const std::string glide = tail[0] == "W" ? "un" : "in";
                if (v == "O" && tail[0] == "Y")
                    own.insert(own.end(), {"on", "y"});
                else if (v == "A")
                    own.insert(own.end(), {"@", glide});
                else
                    own.insert(own.end(), {vowelPhone(v, '^'), glide});
            } else {
                own.push_back(vowelPhone(symbols[vowel], mark));
                own.push_back(tail[0] == "W" ? "w" : "y");
            }
        } else {
            why = "sounds after the vowel";
            return false;
        }
    }
    // Two own phones are not enough: KA has two as well, so a symbol must also follow the vowel.
    const bool diphthong = own.size() >= 2 && vowel != symbols.size() && vowel + 1 < symbols.size();
    // A unit that starts with a consonant is cut from after a vowel, so the
    // consonant keeps the transition it has inside a word.
    std::string left = "_";
    // The neutral @ steps in where the voice cannot join the preferred context to the first phone.
    // Whether @ itself joins is checked at the end.
    if (!isVowelPhone(own.front()))
        left = lacks(missing, "a", own.front()) ? "@" : "a";
    else if (lacks(missing, "_", own.front()))
        left = "@";
    // A lone stop or f/v starts a cluster (pr, bl, tr ...): it is released into
    // an r, as it is there, rather than into silence.
    const bool clusterStart = own.size() == 1 && vowel == symbols.size() &&
                              std::string("b d g p t k f v").find(own[0]) != std::string::npos &&
                              own[0].size() == 1;
    std::vector<std::string> right = {lacks(missing, own.back(), "_") ? "@" : "_"};
    // For $P the whole plan is a p r a _ with 80, 75, 35, 80 and 80 ms, and only the p is kept.
    if (clusterStart && !lacks(missing, own.back(), "r")) right = {"r", "a", "_"};
    plan.phones.push_back(left);
    plan.durationsMs.push_back(80);
    for (size_t i = 0; i < own.size(); ++i) {
        // Only the last two phones form the diphthong; in KAY the k keeps its normal length.
        const bool glideOrNucleus = diphthong && i + 2 >= own.size();
        plan.phones.push_back(own[i]);
        plan.durationsMs.push_back(durationOf(own[i], glideOrNucleus));
    }
    plan.first = 1;
    // Taken before the right context is added, so [first, last) covers exactly the unit's own
    // phones.
    plan.last = plan.phones.size();
    for (const std::string& p : right) {
        plan.phones.push_back(p);
        plan.durationsMs.push_back(p == "r" ? durationOf(p, false) : 80);
    }
    // Checks every join, context included, because mbrola has to play the whole sequence even
    // though only part of it is kept.
    for (size_t i = 0; i + 1 < plan.phones.size(); ++i) {
        if (lacks(missing, plan.phones[i], plan.phones[i + 1])) {
            why = "the voice lacks " + plan.phones[i] + "-" + plan.phones[i + 1];
            return false;
        }
    }
    return true;
}

// Each line holds a phone, its milliseconds, then pairs of position in percent and pitch in hertz.
// Pitches are rounded to a tenth.
std::string phoText(const PhonePlan& plan, double pitchHz, double endPitchHz) {
    auto hz = [](double f) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", std::round(f * 10) / 10);
        return std::string(number);
    };
    // A flat pitch needs a single point, set in the middle of each phone.
    if (endPitchHz <= 0 || endPitchHz == pitchHz) {
        std::string text;
        for (size_t i = 0; i < plan.phones.size(); ++i)
            text += plan.phones[i] + " " + std::to_string(plan.durationsMs[i]) + " 50 " +
                    hz(pitchHz) + "\n";
        return text + "#\n";
    }
    // The kept phones glide from one pitch to the other; the context stays level.
    int kept = 0;
    // The glide is spread over the kept time, not over the number of phones, so its slope is even.
    for (size_t i = plan.first; i < plan.last; ++i) kept += plan.durationsMs[i];
    std::string text;
    int elapsed = 0;
    for (size_t i = 0; i < plan.phones.size(); ++i) {
        const int d = plan.durationsMs[i];
        double from = pitchHz, to = pitchHz;
        if (i >= plan.first && i < plan.last && kept > 0) {
            // For %KA from 220.5 to 198.5 Hz, k lasts 75 of 210 ms and falls to 212.6, where a
            // takes over and falls to 198.5. Each phone starts at the pitch the one before ended
            // on.
            from = pitchHz + (endPitchHz - pitchHz) * elapsed / kept;
            to = pitchHz + (endPitchHz - pitchHz) * (elapsed + d) / kept;
            elapsed += d;
        } else if (i >= plan.last) {
            // The right context holds the end pitch, so there is no jump at the cut.
            from = to = endPitchHz;
        }
        text +=
            plan.phones[i] + " " + std::to_string(d) + " 0 " + hz(from) + " 100 " + hz(to) + "\n";
    }
    return text + "#\n";
}

bool endsAWord(const std::string& unitName) {
    return !unitName.empty() && unitName[0] == '%';
}

std::vector<std::string> everyPairSequence(const std::vector<std::string>& phonemes) {
    // Hierholzer's walk over the complete graph with loops: each ordered pair once.
    const size_t n = phonemes.size();
    // The walk below starts at index 0, which an empty list does not have.
    if (n == 0) return {};
    // For each phoneme, the next follower not yet used; once it reaches n, all pairs starting
    // there are spent.
    std::vector<size_t> nextOut(n, 0);
    std::vector<size_t> stack = {0};
    std::vector<size_t> circuit;
    // Goes on along unused pairs until stuck, then moves phonemes to the circuit while backing up,
    // so that detours are spliced in where they branched off.
    while (!stack.empty()) {
        const size_t v = stack.back();
        if (nextOut[v] < n)
            stack.push_back(nextOut[v]++);
        else
            circuit.push_back(v), stack.pop_back();
    }
    std::vector<std::string> sequence;
    // The circuit was filled from its end, hence the reversal. Two phonemes A and B give A A B B
    // A: n * n pairs need n * n + 1 entries, 1522 for the 39 of br4.
    for (auto it = circuit.rbegin(); it != circuit.rend(); ++it) sequence.push_back(phonemes[*it]);
    return sequence;
}
