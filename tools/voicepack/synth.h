// The voice pack's speaker: the espeak-ng library in synchronous mode, one voice
// at a time, samples collected in memory. Single-threaded, like espeak-ng itself.
#pragma once

#include <string>
#include <vector>

namespace voicepack {

struct Audio {
    std::vector<float> samples;  // -1 .. 1
    int rate = 0;                // samples per second
    std::string diagnostics;     // what MBROLA complained of while speaking, one line each
};

// True when the MBROLA database of the voice (for example "br4") is installed
// where espeak-ng looks for it.
bool mbrolaVoiceInstalled(const std::string& database);

// Starts espeak-ng with its default data. False with a message when it cannot,
// also after synthClose: the library cannot be started again in one process.
bool synthOpen(std::string& error);

// Selects a voice by espeak-ng name ("mb-br4", "pt-br") and keeps the speaking
// rate set with synthSetRate.
bool synthSelectVoice(const std::string& name, std::string& error);

// Speaking rate in words per minute (80-450).
bool synthSetRate(int wordsPerMinute, std::string& error);

// Base pitch on espeak-ng's scale 0-100 (50 the voice's default); like the rate,
// it stays through a change of voice.
bool synthSetPitch(int pitch, std::string& error);

// Speaks UTF-8 text into `out` at the voice's own sample rate. Text within
// [[ ]] is read as espeak-ng phoneme mnemonics.
bool synthSpeak(const std::string& text, Audio& out, std::string& error);

// The current voice's phoneme mnemonics for a text of one clause (as "[[...]]"
// input takes them); false when the text has several clauses or none.
bool synthPhonemes(const std::string& text, std::string& phonemes);

// espeak-ng's Brazilian phonemes as mb-br4 receives them lack some diphones
// that MBROLA then replaces with silence: a coda r written "*@-" reaches br4 as
// its tap "r", and a "z" before a consonant as "z"; br4 has neither before a
// consonant. Rewritten as "*" and "s" they reach it as its coda phonemes r2 and s2.
std::string repairForBr4(const std::string& phonemes);

// True when MBROLA's diagnostics say a diphone was missing (and replaced by silence).
bool hasMissingDiphones(const std::string& diagnostics);

// The voice selected last ("" before the first).
std::string synthVoice();

// Stops espeak-ng (and the MBROLA process it may run); safe to call twice.
void synthClose();

}  // namespace voicepack
