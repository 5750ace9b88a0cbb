// Figures of a rendered voice that stand in for listening: the jumps where
// pieces of sound meet, the pitch of voiced stretches, the length of speech.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The largest step, in 8-bit levels, between the last sample of one piece and
// the first of the next at each join (offsets where a new piece starts), and
// from the silence before the first sample and after the last one.
int worstJoinStep(const std::vector<uint8_t>& samples, const std::vector<size_t>& joins);

// Pitch in Hz of one frame by normalised autocorrelation between minHz and
// maxHz; 0 when the frame is not clearly periodic (unvoiced or silent).
double framePitch(const std::vector<float>& frame, int rate, double minHz, double maxHz);

// Pitch of every voiced 40 ms frame (10 ms apart) of 8-bit samples.
std::vector<double> voicedPitches(const std::vector<uint8_t>& samples, int rate);

// The middle value (0 for none).
double median(std::vector<double> values);

// Seconds from the first to the last sample that stands out of silence.
double speakingSeconds(const std::vector<uint8_t>& samples, int rate);

// 16-bit signed samples to 8-bit unsigned ones.
std::vector<uint8_t> eightBitFrom16(const std::vector<int16_t>& samples);

// Syllables of a phonetic string: each vowel is one; a spelled character
// ("_x") counts as one.
int syllablesOf(std::string_view phonetic);
