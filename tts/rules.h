// Pronunciation rules of the front end (uttsPortug): the rules file, words to
// MBROLA phoneme names with the stressed one marked ">", punctuation to pause
// markers, and the final r2/s2 resolved against the next word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tts {

using PhonemeList = std::vector<std::string>;

// Replaces the rules; false with `error` ("file:line: why") when the file cannot
// be read or a line is malformed. The rules are then empty.
bool loadPronunciationRules(const std::string& path, std::string& error);
void freePronunciationRules();

// Appends the phoneme lines of an upper-case word and its closing empty line.
// A stress position below 1 marks nothing. Beside the usual context symbols a
// left context may hold ' (consonants after an acute or circumflex vowel, i.e.
// after the stressed syllable); a stressed @ before m or n becomes the nasal an.
void wordToPhonemes(std::string_view word, int stressPosition, PhonemeList& list);
// Tagged lines ("555|word") to the phoneme list, ending with "__".
PhonemeList phonetizeLines(const std::vector<std::string>& taggedLines);

}  // namespace tts
