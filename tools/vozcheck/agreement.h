// The unit voice's words against espeak-ng pt-br, figure by figure: broad sounds
// (with the loose folds), stress on the same vowel, the open or closed quality
// of a stressed e or o, and a strict figure where all of these and the sounds
// without the loose folds agree. Where a reviewed table says espeak-ng is the
// one that is wrong, a word said as the table says counts as agreeing.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ReviewedWord {
    std::string phonetic;      // what the translator must give
    bool espeakWrong = false;  // the note says espeak-ng says it wrongly
    std::string note;
};
using ReviewedTable = std::map<std::string, ReviewedWord>;

// "word<TAB>phonetic<TAB>note" lines, "#" comments, cp1252; a note that starts
// with "espeak-ng wrong" marks an override. False with a message naming the
// file and line on a bad line or a missing file.
bool readReviewedTable(const std::string& path, ReviewedTable& table, std::string& error);

// The key of a word in the table: lower case, cp1252.
std::string reviewedKey(std::string_view word);

struct AgreementFigures {
    size_t compared = 0, broad = 0, strict = 0;
    size_t stressCompared = 0, stressAgreed = 0;
    size_t qualityCompared = 0, qualityAgreed = 0;
    size_t overridesUsed = 0;
    size_t reviewedDiffer = 0;  // the translator no longer gives the reviewed string
    // Kind of disagreement ("sound e | i", "stress", "stressed e: closed | open")
    // to the words that show it, each with both readings.
    std::map<std::string, std::vector<std::string>> disagreements;
};

// Adds one word (cp1252) with the translator's phonetic string and espeak-ng's
// mnemonics; a spelled word is not compared.
void tallyWord(AgreementFigures& f, const std::string& word, const std::string& phonetic,
               const std::string& espeak, const ReviewedTable* reviewed);

// Kinds of disagreement, commonest first (ties in name order).
std::vector<std::pair<std::string, std::vector<std::string>>> commonestDisagreements(
    const AgreementFigures& f);
