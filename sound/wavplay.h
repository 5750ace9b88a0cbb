// Sound playback: WAV files and raw samples streamed to the audio device in
// blocks of at most 8192 bytes through a ring of 16, stopped at once by a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/wav.h"

namespace sound {

constexpr int blockCount = 16;
constexpr size_t blockSize = 8192;
constexpr size_t minimumBlock = 256;

// Options shared with the speech service, which sets them (a module that
// changes them for a while holds a WavOptionsGuard).
struct WavOptions {
    bool stopOnKey = true;   // a waiting key stops playback
    bool noWait = false;     // playWavFile returns once the file is queued
    bool rateBoost = false;  // play at 1.5 times the recorded rate
    bool fastMode = false;   // faster speech at the same pitch
};
WavOptions& wavOptions();

// Saves the options and puts them back when the scope ends, by any path.
class WavOptionsGuard {
  public:
    WavOptionsGuard() : saved_(wavOptions()) {}
    ~WavOptionsGuard() { wavOptions() = saved_; }
    WavOptionsGuard(const WavOptionsGuard&) = delete;
    WavOptionsGuard& operator=(const WavOptionsGuard&) = delete;

  private:
    WavOptions saved_;
};

// 0: played, or stopped by a key; -1: the file cannot be read or is not a
// PCM WAV file; another value: the device cannot be opened. `path` is cp1252.
int playWavFile(const std::string& path);
// Plays samples of the given format (8-bit unsigned or 16-bit signed, mono or
// stereo): the entry of every sound made in the process (unit voice, number
// words, beep, click, speech engines). Returns once the samples are queued: 0,
// or the device's error code; -1 for a format that cannot be played.
int playSamples(const uint8_t* samples, size_t bytes, const wav::Format& format);
// Processes pending events, stops on a waiting key, and tells whether blocks
// are still queued.
bool wavPlaying();
void stopWav();
int wavDeviceId();
int queuedBlocks();

// The device's report that a block has finished.
void waveBlockDone(uint32_t device, uint32_t block);

// Faster speech without a change of pitch: drops every other pitch period.
// 16-bit samples become 8-bit. Works in place; returns the new length in bytes.
size_t compressSpeech(uint8_t* samples, size_t length, int bits, int rate);

// Closes the device and forgets everything (tests, and the end of the program).
void resetSound();

}  // namespace sound
