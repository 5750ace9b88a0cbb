// Numbers, the time and the date, spoken from Portuguese word clips joined into
// one buffer so that a number sounds as one utterance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace speech {

// Portuguese words for 0 <= n < 10^15, separated by blanks (cp1252); agreeing
// with a feminine noun when `feminine` ("duas", "vinte e uma", "duzentas").
std::string numberToWords(long long n, bool feminine = false);
// The clip keys a word text is played with; `feminine` turns a last "um" or
// "dois" into "uma" or "duas" (the words of numberToWords(n, true) need not).
std::vector<std::string> numberWordKeys(const std::string& words, bool feminine);
void speakNumberWords(const std::string& words, bool feminine);
void speakTimeValue(int hour, int minute);
void speakDateValue(int day, int month, int year);
void speakTime();
void speakDate();
int weekdayOf(int day, int month, int year);  // 0 = Sunday

}  // namespace speech
