// The MBROLA synthesizer driven as the `mbrola` program, one process kept
// running across utterances and read as raw 16-bit 16 kHz samples.
//
// Where an utterance ends: its lines go out followed by a flush line "#", a
// phoneme the voice cannot know ("KIRANOFIM" and a number of its own) and a
// second "#". Started with -e, mbrola speaks an unknown phoneme as silence
// (no samples for one of 0 ms) and names it on standard error; it does so only
// after the first "#" has written every sample of the utterance to its output.
// So when that name appears, the utterance's last samples are already in the
// output pipe: what the pipe holds then is the utterance's tail, and nothing
// after it belongs to the utterance.
//
// An utterance's opening lines go first and the rest once its first samples
// are out, so MBROLA pauses there and the first samples are handed on at once.
//
// A second process is started ahead and takes over when the running one is cut
// short (a sink that stops) or ends on a line it cannot read, so the next
// utterance never waits for a voice to load.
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

// Synthesizes the lines. A pair of phonemes the voice lacks is spoken as
// silence and the rest goes on; a line mbrola cannot read ends the process, and
// a fresh one goes on with the lines after it. Either way the outcome is
// Refused, and `refusal` says what MBROLA said (the first complaint).
MbrolaOutcome mbrolaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink,
                               std::string& refusal);

// Every wait on the process is bounded: silent for about a second, it is
// killed, the driver closes and says so here until it is opened again. A wait
// also ends, as a stopped utterance, when `wanted` (a key, say) answers true.
bool mbrolaGaveUp();
void mbrolaInterruptWith(std::function<bool()> wanted);

// Whether an utterance's opening lines go first (the default). Off, every line
// goes at once; bench/velna times the first samples both ways.
void mbrolaSendOpeningFirst(bool on);

}  // namespace tts
