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

// How sounds play. The lasting options belong to the speech service, which sets
// the speed modes with its speed; a module that needs other values for a while
// holds a WavOverride.
struct WavOptions {
    bool stopOnKey = true;   // a waiting key stops playback
    bool noWait = false;     // playWavFile returns once the file is queued
    bool rateBoost = false;  // play at 1.5 times the recorded rate
    bool fastMode = false;   // faster speech at the same pitch
};
// The options in force: the lasting ones with the live overrides on top.
const WavOptions& wavOptions();
// The lasting options, all at once (start of a test, the program's start).
void setWavOptions(const WavOptions& options);
// The speed modes of the built-in voice, as the speech service's speed gives them.
void setSpeedModes(bool fastMode, bool rateBoost);

// The pre-made fast recording of a clip (the same name in "rapido/" beside
// it) when the fast mode is on and that file exists; otherwise empty.
std::string fastVersionOf(const std::string& path);

// A temporary change of some options, for the scope that holds it. Only the
// fields it sets are its own: they keep its values while it lives, and when it
// ends each goes back to what is below it then (a lasting value set meanwhile,
// such as a new speed's rate boost, included). Every other field is left to
// whoever changes it. Overrides made later sit above earlier ones.
class WavOverride {
  public:
    WavOverride();
    ~WavOverride();
    WavOverride(const WavOverride&) = delete;
    WavOverride& operator=(const WavOverride&) = delete;

    WavOverride& stopOnKey(bool on);
    WavOverride& noWait(bool on);
    WavOverride& rateBoost(bool on);
    WavOverride& fastMode(bool on);
    // Gives the fields back before the scope ends.
    void end();

  private:
    WavOverride& set(bool WavOptions::*field, bool on);
    unsigned long id_;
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
