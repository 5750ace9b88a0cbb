// The MBROLA synthesizer driven as the `mbrola` program: one process per
// utterance, fed the phoneme lines on its standard input and read as raw
// 16-bit 16 kHz samples until its output ends, so an utterance's end is known
// exactly. The next process is started ahead, so the voice is already loaded
// when the next utterance comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tts {

// Receives samples as they come; returning false stops the utterance.
using SampleSink = std::function<bool(const int16_t* samples, size_t count)>;

// Starts the driver with the program and the voice file, and checks them by a
// short utterance. False with `error` when either is missing or unusable.
bool mbrolaOpen(const std::string& program, const std::string& voicePath, std::string& error);
bool mbrolaIsOpen();
void mbrolaClose();

enum class MbrolaOutcome { Done, Stopped, Refused };

// Synthesizes the lines. When the voice refuses a phoneme or a pair, the process
// is restarted and the lines after the refused one are still synthesized; the
// outcome is then Refused, and `refusal` says what MBROLA said.
MbrolaOutcome mbrolaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink,
                               std::string& refusal);

}  // namespace tts
