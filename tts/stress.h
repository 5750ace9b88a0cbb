// Stress of a word for the front end (uttsTonica): which letter carries it.
#pragma once

#include <string_view>

namespace tts {

// Function words and words of one or two letters (given in upper case).
bool isUnstressedWord(std::string_view word);
// A word written with an acute or circumflex (já, só, pé, dê) has a stress of
// its own, however short it is.
bool hasWrittenStress(std::string_view word);
// 1-based position of the stressed letter, 0 when the word has no vowel.
int findStressPosition(std::string_view word);

}  // namespace tts
