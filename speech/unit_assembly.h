// The unit voice's assembly: a phonetic string becomes one run of 8-bit 11025 Hz
// samples made of database units, letter clips, silences and noise, cut and
// shortened as the timing says, each run of sound faded in and out where it
// meets silence. It plays nothing itself: the player hands each
// full buffer to the sound device, and the voice check measures the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diphone/phonetic_tokens.h"
#include "diphone/unit_index.h"
#include "sound/wav.h"

namespace speech {

struct UnitTiming {
    int cut = 400;        // bytes taken from the end of an unstressed unit
    int minimumKept = 0;  // a cut never leaves less than this
    int wordGap = 100;    // silence after a word group
};

// Samples at which a shortened unit or a clip is faded to the zero line, so a
// cut that lands mid-wave does not click (about 3 ms).
constexpr size_t kEdgeRampSamples = 32;

// Samples over which sound fades in where it starts after silence and out
// where silence follows (6 ms): the units and clips start and end on hard
// edges of their own.
constexpr size_t kSilenceEdgeSamples = 66;

// What the assembler hands on with wide output: the buffer's rate, 16 bits.
constexpr wav::Format wideFormat{11025, 16, 1};

// The database's units speak 2.3 dB above the recorded clips; they are played
// at the clips' level.
constexpr double kUnitGain = 0.767;

// The gain of sample i of an n-sample fade-in from silence (read backwards, of
// a fade-out): it rises by equal steps in dB, 48 dB over the fade, so the
// first millisecond stays far below the sound however loud the sound starts,
// even where 8-bit samples first leave the zero line.
double silenceEdgeGain(size_t i, size_t n);

// Samples of any PCM format (8 or 16 bits, mono or stereo, any rate) in the
// unit voice's format, 8-bit mono at 11025 Hz, as letter clips are joined
// into its words; empty for a format that is neither.
std::vector<uint8_t> toUnitFormat(const wav::Format& format, const std::vector<uint8_t>& samples);

// Stretches of the zero line at least this long (5 ms) are silence: the
// sound around them fades out before and in after.
constexpr size_t kSilenceGapSamples = 55;

// Fades every run of sound in `data` (8-bit) in over its first `edge` samples
// and out over its last, where it meets silence: the ends of the buffer, and
// gaps of the zero line of kSilenceGapSamples or more (a pause, a unit that
// starts or ends on silence of its own).
void fadeAtSilence(uint8_t* data, size_t n, size_t edge);
// The gains of those fades, one a sample (1 outside them).
std::vector<double> silenceEdgeGains(const uint8_t* data, size_t n, size_t edge);

// The letters folder and the unit folder below a data root, each ending with
// "/": where the unit voice looks when the settings name no other.
std::string lettersFolderIn(const std::string& dataRoot);
std::string unitFolderIn(const std::string& dataRoot);

// Fades the first `rampIn` and the last `rampOut` samples of an 8-bit piece
// towards the zero line (128).
void rampEdges(uint8_t* data, size_t n, size_t rampIn, size_t rampOut);

class UnitAssembler {
  public:
    // Receives each buffer: its samples, the names of its units, and whether
    // more of the same phrase follows (the buffer was full).
    using Flush =
        std::function<void(const uint8_t*, size_t, const std::vector<std::string>&, bool more)>;

    ~UnitAssembler();
    // Folders are UTF-8 paths ending in "/". False when the index or the
    // sample file cannot be read, or the sample file is shorter than the
    // index says; openError() then names the file.
    bool open(const std::string& letterFolder, const std::string& unitFolder);
    const std::string& openError() const { return openError_; }
    // After a successful open: what is wrong but playable (bytes after the
    // index's last whole record, an index cut short), one message each.
    const std::vector<std::string>& openWarnings() const { return openWarnings_; }
    void close();
    bool isOpen() const { return samples_ != nullptr; }
    void setTiming(const UnitTiming& timing) { timing_ = timing; }
    const UnitTiming& timing() const { return timing_; }
    // Samples of the fade at shortened ends and clip edges (0: none, as the
    // voice check does to show what the fade mends).
    void setEdgeRamp(size_t samples) { ramp_ = samples; }
    // Buffers handed on as 16-bit samples (the fades at silence made in 16
    // bits) instead of the database's 8: the format of wideFormat.
    void setWideOutput(bool wide) { wide_ = wide; }
    // The gain on the database's units (1: as recorded).
    void setUnitGain(double gain) { unitGain_ = gain; }
    // Samples of the fade where sound meets silence (0: none).
    void setSilenceEdge(size_t samples) { silenceEdge_ = samples; }

    void assemble(std::string_view phonetic, const Flush& flush);

    // Where, counted from the start of the last phrase assembled, one piece of
    // sound met the next (unit, clip, silence, noise).
    const std::vector<size_t>& joins() const { return joins_; }

  private:
    void flushBuffer(bool more);
    void append(const uint8_t* data, size_t n);
    void appendSilence(int bytes);
    void appendNoise();
    bool appendLetterClip(const std::string& name);
    bool letterClipPlayable(const std::string& name) const;
    bool readLetterClip(const std::string& name, std::vector<uint8_t>& samples) const;
    bool appendDiphone(const std::string& name, bool stressed, double factor);
    void playUnits(const std::vector<diphone::PlannedUnit>& planned);

    std::string letters_;
    std::string openError_;
    std::vector<std::string> openWarnings_;
    std::vector<diphone::DiphoneIndexEntry> index_;
    FILE* samples_ = nullptr;
    std::vector<uint8_t> buffer_;
    size_t fill_ = 0;
    size_t flushedBefore_ = 0;  // samples of the phrase already handed on
    std::vector<std::string> names_;
    std::vector<size_t> joins_;
    UnitTiming timing_;
    size_t ramp_ = kEdgeRampSamples;
    size_t silenceEdge_ = kSilenceEdgeSamples;
    double unitGain_ = kUnitGain;
    bool wide_ = false;
    std::vector<uint8_t> wideBuffer_;
    std::mt19937 random_{12345};
    const Flush* flush_ = nullptr;
};

}  // namespace speech
