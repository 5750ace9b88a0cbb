/*
 * Scores the translator's phonetic strings against espeak-ng's mnemonics one word at a time and
 * groups the differing words by kind. tallyWord turns both strings into WordReadings, looks the
 * word up in the reviewed table when one is given, then either credits an override or compares
 * sounds, stress and quality in that order. Table and lookup both go through reviewedKey, so
 * capitals make no difference. The figures add up in the caller's AgreementFigures, whose kinds
 * commonestDisagreements sorts by size.
 */
#include "tools/vozcheck/agreement.h"

#include <algorithm>

#include "diphone/rule_file.h"
#include "text/cp1252.h"
#include "tools/vozcheck/broad_phonemes.h"

namespace {

const char* qualityName(char q) {
    return q == 'o' ? "open" : "closed";
}

// "k a z 6 ['a]" style: the strict sounds, then the stressed vowel and quality.
std::string describe(const WordReading& r) {
    std::string s = joinSounds(r.strict);
    // The index is shown counting from 1: stressedVowel 0 with quality 'o' ends the text with "
    // [stress 1 open]".
    if (r.stressedVowel >= 0) s += " [stress " + std::to_string(r.stressedVowel + 1);
    if (r.stressedQuality) s += std::string(" ") + qualityName(r.stressedQuality);
    if (r.stressedVowel >= 0) s += "]";
    return s;
}

}  // namespace

std::string reviewedKey(std::string_view word) {
    std::string key(word);
    for (char& c : key) {
        const auto b = static_cast<unsigned char>(c);
        // In cp1252 the accented capitals 0xC0-0xDE lie 0x20 below their small letters, as in
        // ASCII (0xC1 becomes 0xE1). 0xD7 is the multiplication sign and has no small form.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            c = static_cast<char>(b + 0x20);
    }
    return key;
}

bool readReviewedTable(const std::string& path, ReviewedTable& table, std::string& error) {
    std::vector<diphone::DataLine> lines;
    if (!diphone::readDataLines(path, lines, error)) return false;
    for (const diphone::DataLine& line : lines) {
        const std::string& t = line.text;
        if (t.empty() || t[0] == '#') continue;
        const size_t tab1 = t.find('\t');
        // A missing first tab carries npos over to tab2, so one test below catches both cases. An
        // empty word or phonetic string is refused too, while an empty note passes and further
        // tabs stay part of the note.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : t.find('\t', tab1 + 1);
        if (tab1 == 0 || tab2 == std::string::npos || tab2 == tab1 + 1) {
            error = diphone::dataLineError(
                path, line.number, "expected word, phonetic string and note, tab-separated");
            return false;
        }
        ReviewedWord w;
        w.phonetic = t.substr(tab1 + 1, tab2 - tab1 - 1);
        w.note = t.substr(tab2 + 1);
        w.espeakWrong = w.note.rfind("espeak-ng wrong", 0) == 0;
        // The key is already in lower case, so two lines that differ in capitals alone count as
        // the same word. Entries read before a bad line remain in the table.
        if (!table.emplace(reviewedKey(t.substr(0, tab1)), w).second) {
            error = diphone::dataLineError(path, line.number, "word listed twice");
            return false;
        }
    }
    return true;
}

void tallyWord(AgreementFigures& f, const std::string& word, const std::string& phonetic,
               const std::string& espeak, const ReviewedTable* reviewed) {
    const WordReading mine = readPhonetic(phonetic);
    // Leaves before any figure is raised, so a spelled word does not weigh on the percentages.
    if (mine.strict.empty()) return;
    const WordReading theirs = readEspeak(espeak);
    ++f.compared;
    const std::string shown = text::cp1252ToUtf8(word) + "\t" + describe(mine) + "\t| " +
                              describe(theirs) + "\t" + espeak;

    const ReviewedWord* review = nullptr;
    if (reviewed) {
        const auto hit = reviewed->find(reviewedKey(word));
        if (hit != reviewed->end()) review = &hit->second;
    }
    // The word is still compared with espeak-ng below, so it can appear under this kind and under
    // others as well.
    if (review && review->phonetic != phonetic) {
        ++f.reviewedDiffer;
        f.disagreements["differs from the reviewed table"].push_back(
            text::cp1252ToUtf8(word) + "\t" + phonetic + "\t| reviewed " + review->phonetic);
    } else if (review && review->espeakWrong) {
        // Said as reviewed, where espeak-ng is the one that is wrong.
        ++f.overridesUsed;
        ++f.broad;
        ++f.strict;
        // Stress counts as compared where espeak-ng marks one, as in the normal path. Quality
        // needs just our own reading here, because espeak-ng's is the one being overruled.
        if (theirs.stressedVowel >= 0) ++f.stressCompared, ++f.stressAgreed;
        if (mine.stressedQuality) ++f.qualityCompared, ++f.qualityAgreed;
        return;
    }

    const bool broad = mine.loose == theirs.loose;
    const bool sounds = mine.strict == theirs.strict;
    bool strict = sounds;
    if (broad) ++f.broad;
    if (!sounds) {
        // Finds the first position that differs and names the kind after it: k a z 6 against k a s
        // 6 gives "sound z | s". When one list is the beginning of the other, "-" stands for the
        // sound it lacks.
        size_t k = 0;
        while (k < mine.strict.size() && k < theirs.strict.size() &&
               mine.strict[k] == theirs.strict[k])
            ++k;
        const std::string a = k < mine.strict.size() ? mine.strict[k] : "-";
        const std::string b = k < theirs.strict.size() ? theirs.strict[k] : "-";
        f.disagreements["sound " + a + " | " + b].push_back(shown);
    }
    // Without a stress mark from espeak-ng the word stays out of the stress and quality figures
    // and can still count as strict. A reading of ours without stress (-1) counts as a
    // disagreement.
    if (theirs.stressedVowel >= 0) {
        ++f.stressCompared;
        if (mine.stressedVowel == theirs.stressedVowel) {
            ++f.stressAgreed;
            // Open and closed are compared when both sides stress the same vowel and have the same
            // letter there; an e against an o is already a difference of sounds.
            if (mine.stressedQuality && theirs.stressedQuality &&
                mine.stressedVowelLetter == theirs.stressedVowelLetter) {
                ++f.qualityCompared;
                if (mine.stressedQuality == theirs.stressedQuality) {
                    ++f.qualityAgreed;
                } else {
                    strict = false;
                    f.disagreements[std::string("stressed ") + mine.stressedVowelLetter + ": " +
                                    qualityName(mine.stressedQuality) + " | " +
                                    qualityName(theirs.stressedQuality)]
                        .push_back(shown);
                }
            }
        } else {
            strict = false;
            f.disagreements["stress"].push_back(shown);
        }
    }
    if (strict) ++f.strict;
}

std::vector<std::pair<std::string, std::vector<std::string>>> commonestDisagreements(
    const AgreementFigures& f) {
    std::vector<std::pair<std::string, std::vector<std::string>>> kinds(f.disagreements.begin(),
                                                                        f.disagreements.end());
    // The map hands the kinds over in name order, and a stable sort keeps that order among equal
    // counts.
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) {
        return a.second.size() > b.second.size();
    });
    return kinds;
}
