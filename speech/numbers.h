// Numbers, the time and the date, spoken from Portuguese word clips joined into
// one buffer so that a number sounds as one utterance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace speech {

// Portuguese words for 0 <= n < 10^15, separated by blanks (cp1252).
std::string numberToWords(long long n);
// The clip keys a word text is played with.
std::vector<std::string> numberWordKeys(const std::string& words, bool feminine);
void speakNumberWords(const std::string& words, bool feminine);
void speakTimeValue(int hour, int minute);
void speakDateValue(int day, int month, int year);
void speakTime();
void speakDate();
int weekdayOf(int day, int month, int year);  // 0 = Sunday

}  // namespace speech
