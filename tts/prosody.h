// Prosody of the front end (uttsProsodia): the prosody file (durations, keyword
// codes, intonation patterns, pitch table), the voice's diphone list, phrase
// splitting, pattern choice, and the MBROLA lines with durations and pitch.
#pragma once

#include <string>
#include <vector>

#include "tts/rules.h"

namespace tts {

// Both loaders replace what they load; false with `error` ("file:line: why")
// when the file cannot be read, was cut short, or lacks a section or the
// TABHERTZ line. A line that cannot be used is left out (a field longer than
// the format holds is cut) and told by skippedLines() (tts/data_file.h).
bool loadProsody(const std::string& path, std::string& error);
bool loadDiphoneDefinitions(const std::string& path, std::string& error);
void freeDiphoneDefinitions();
// True when the voice holds the diphone first-second (known after loading).
bool isDiphoneDefined(const std::string& first, const std::string& second);

// "[--]" boundaries and "[KK]text" entries of a normalised text.
std::vector<std::string> splitPhrases(const std::string& normalisedText);
// "PPP|text" lines: each entry with the pattern its neighbours choose.
std::vector<std::string> choosePatterns(const std::vector<std::string>& entries);
// A short sound put between two phonemes whose diphone the voice lacks.
struct Bridge {
    std::string previous, next;  // the phonemes it stands between
    size_t line = 0;             // its index in the lines
};

// MBROLA input: "name ms [position hz]" lines, ";word" comments, pauses, bridges
// (each also told in `bridges` when given).
std::vector<std::string> buildPhonemeLines(const PhonemeList& phonemes, double pitchFactor,
                                           double durationFactor,
                                           std::vector<Bridge>* bridges = nullptr);

}  // namespace tts
