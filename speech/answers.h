// What the program says, kept as text for a display that shows it instead of,
// or beside, the voice (a braille display). The outermost speech calls made
// after one key was taken form one answer; the answers before it are kept,
// newest first, so a reader can go back through them. A clip is shown by the
// text the program gives for its key.
//
// Speech can also be switched off: the calls are still kept as text and still
// reach the transcript, but nothing is heard.
#pragma once

#include <cstddef>
#include <string>

#include "speech/replay.h"

namespace speech {

// The answer being said now (cp1252), empty before anything is said.
const std::string& currentAnswer();
// Whether the current answer was said after the last key taken: a key that
// says nothing leaves an answer to an earlier one.
bool answerIsFresh();
// How many answers before the current one are kept (at most keptAnswers).
size_t previousAnswerCount();
// The n-th answer before the current one, 1 the last; empty past the oldest.
std::string previousAnswer(size_t n);
constexpr size_t keptAnswers = 64;
// An answer stops growing here: a loop that speaks until a key is pressed
// (the fireworks) cannot make it grow without end.
constexpr size_t longestAnswer = 2000;

// Called after every change of the answers, on the program's thread; began
// tells a new answer from one that grew.
void setAnswerListener(void (*changed)(bool began));
// The text of a program's clip key; without one, a clip shows its key.
void setClipTextLookup(std::string (*lookup)(const std::string& key));

// Each outermost speech call (the replay recorder's, which sees them all).
void answerSaid(replay::Kind kind, const std::string& text, int value);

bool speechMuted();
void setSpeechMuted(bool muted);

// Forgets every answer, the listener and the lookup; speech back on (tests).
void resetAnswers();

}  // namespace speech
