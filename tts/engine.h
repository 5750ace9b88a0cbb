// The front end's engine (uttsVelna): loads the data files, finds the MBROLA
// voice, turns cp1252 text into MBROLA phoneme lines and those into 16-bit
// 16 kHz samples handed to a sink piece by piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/mbrola_pipe.h"
#include "tts/prosody.h"

namespace tts {

struct EngineFiles {
    std::string rules;          // portug.nrl
    std::string exceptions;     // portug.exc
    std::string abbreviations;  // portug.abr
    std::string prosody;        // portug.pro
    std::string definitions;    // portug.dfn
};

constexpr int kSampleRate = 16000;

// The engine's folder: the data root's velnatts folder.
std::string velnaEngineFolder();
// The five files base.nrl, .exc, .abr, .pro and .dfn in a folder (with or
// without its closing "/"); the engine's own are "portug.*".
EngineFiles velnaFilesIn(const std::string& folder, const std::string& base = "portug");
// Where the voice is looked for, in order: the engine folder's br4, its
// velnatts/br4, then Debian's mbrola-br4 package.
std::vector<std::string> velnaVoiceCandidates(const std::string& engineFolder);

// Loads the files and starts MBROLA with the first voice candidate that exists.
// False with `error` (the file and line, or what is missing). Lines of the
// lists and the prosody files that were left out are told by skippedLines()
// (tts/data_file.h) until the next start.
bool velnaEngineStart(const EngineFiles& files, const std::vector<std::string>& voiceCandidates,
                      std::string& error, const std::string& mbrolaProgram = "mbrola");
void velnaEngineClose();
// Duration and pitch factors for the next utterances (both 1.0 at start).
void velnaEngineFactors(double duration, double pitch);

// Text to the MBROLA lines, with the data loaded (no MBROLA needed); the
// bridges among them are told in `bridges` when given.
std::vector<std::string> velnaPhonemeLines(std::string_view text,
                                           std::vector<Bridge>* bridges = nullptr);
// Lines to samples: pieces of 32000 samples reach the sink as soon as they are
// full, the first one sooner, at 2048 samples (MBROLA's first block), so sound
// starts early; the last piece, the rest, holds at least 128 samples. False
// when MBROLA refused a phoneme or a line (the rest was still spoken) or is not
// started; a sink returning false stops.
bool velnaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink);
// Both steps; a blank text gives no samples and true.
bool velnaEngineSpeak(std::string_view text, const SampleSink& sink);
// What MBROLA said when it last refused something ("" when it did not).
std::string velnaLastRefusal();

}  // namespace tts
