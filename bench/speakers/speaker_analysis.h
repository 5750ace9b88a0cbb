// Figures that tell speakers apart in a recording: pitch by autocorrelation,
// active level, syllables of a text, the melody at a sentence's end, and how
// often the pitch jumps from one piece of sound to the next inside a sentence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace speakers {

constexpr int kHopMs = 10;    // one pitch or level frame every 10 ms
constexpr int kFrameMs = 40;  // over 40 ms of sound

// Pitch in Hz of `n` samples by normalised autocorrelation between minHz and
// maxHz, 0 when the best lag does not repeat the frame clearly (unvoiced,
// noise, silence).
double framePitch(const float* x, size_t n, int rate, double minHz = 60, double maxHz = 450);

// The pitch of every 10 ms frame (40 ms windows), 0 where it is unvoiced or
// quieter than `gateDbfs`.
std::vector<double> pitchTrack(const std::vector<float>& samples, int rate,
                               double gateDbfs = -45.0);

// RMS level of every 10 ms frame, dBFS (full scale 1.0); -120 for silence.
std::vector<double> frameLevels(const std::vector<float>& samples, int rate);

// The level of the frames that are speech: the power mean of the frames above
// `gateDbfs`, in dBFS; -120 when there are none.
double activeLevelDbfs(const std::vector<double>& levels, double gateDbfs = -45.0);

// Seconds of speech: from the first to the last frame above the gate, less
// every quiet stretch longer than `pauseMs` inside (pauses are not speech).
double activeSeconds(const std::vector<double>& levels, double gateDbfs = -45.0, int pauseMs = 100);

// The value below which the fraction `p` (0..1) of the values lies, by
// linear interpolation; 0 for none.
double percentile(std::vector<double> values, double p);
// Only the values above 0 (the voiced frames of a track).
std::vector<double> voiced(const std::vector<double>& track);
double semitones(double hz, double referenceHz);

// Syllables of Portuguese words in cp1252: one per vowel nucleus; i and u
// beside another vowel are glides unless accented; "ão", "ãe", "õe", "ai" etc.
// are one. Digits and signs are not counted (spell numbers out first).
int syllablesOf(std::string_view cp1252Text);
// The syllables of each word, in order (words without a vowel left out).
std::vector<int> wordSyllables(std::string_view cp1252Text);

// The melody at a sentence's end, from its pitch track (10 ms frames, 0 where
// unvoiced) and its syllables word by word. The voiced span is shared among the
// syllables in proportion; the last stressed syllable is taken as the last
// word's next-to-last one (its last for a word of one syllable).
// Rise: the highest median pitch of that syllable and those after it over the
// sentence's median, semitones.
double questionRise(const std::vector<double>& track, const std::vector<int>& syllablesByWord);
// Fall: the median over the other words of each word's median pitch, less
// the last word's median pitch, semitones (positive: the last word is lower).
double statementFall(const std::vector<double>& track, const std::vector<int>& syllablesByWord);

// One piece of sound in the order played: the sentence it belongs to, its
// median pitch (0: no voiced frame) and whether it is a cell's digit, which is
// meant to sound in a voice of its own.
struct Piece {
    int sentence = 0;
    double medianHz = 0;
    bool cellDigit = false;
};
// Pieces of one sentence whose median pitch differs by more than
// `limitSemitones` from the piece before; a cell's digit and unvoiced pieces
// are passed over (the pieces on either side are compared). The index of the
// piece each change arrives at.
std::vector<size_t> speakerChangesAt(const std::vector<Piece>& pieces, double limitSemitones = 3.0);
int speakerChanges(const std::vector<Piece>& pieces, double limitSemitones = 3.0);

// What the audio device was given, in order: a block of sound, or a stop.
struct QueuedBlock {
    uint64_t transcriptBytes = 0;  // how much of the transcript was written when it came
    uint64_t queuedAtFrame = 0;    // the device's count of frames written then
    uint64_t frames = 0;           // its length in frames of its own rate
    int rate = 0;                  // that rate
    bool reset = false;            // a stop: what was queued ends at queuedAtFrame
};
// Device frames [begin, end) of a piece; begin > end when nothing of it was queued.
struct Span {
    uint64_t begin = UINT64_MAX, end = 0;
};
// Where each piece lies in the device's output at `deviceRate`. A piece
// starts at the transcript offset `pieceStarts[k]` (ascending) and owns the
// blocks that came after it was written and before the next one was. A block
// plays once the one before it has ended, or at once when the device is idle.
std::vector<Span> placePieces(const std::vector<uint64_t>& pieceStarts,
                              const std::vector<QueuedBlock>& blocks, int deviceRate);

}  // namespace speakers
