// Engine type 3: the Portuguese front end driving MBROLA (tts/). Its samples
// go to the sound output as they come, so a long text starts playing before it
// is all synthesized, and a key cuts it like any clip.
#pragma once

#include <string>

#include "speech/engines.h"
#include "tts/engine.h"

namespace speech {

// Section VELNATTS of the settings: the voice's name and the five data files.
struct VelnaConfig {
    // MBROLA_DB, written back as "br4" when missing. The voice itself is looked
    // for by the engine (its folder's br4, then the mbrola-br4 package's).
    std::string database;
    tts::EngineFiles files;  // file system paths (UTF-8)
};

// DIR (empty: the engine's folder, or its "velnatts" subfolder when the rules
// file is not in the folder itself) and BASE (empty: "portug").
VelnaConfig loadVelnaConfig();

extern const EngineAdapter velnaEngine;

// The front end's duration factor for a SERVFALA rate of -10 (slow) to 10 (fast).
double velnaDurationFactor(int rate);

// Closes the engine and forgets the configuration read at the first start (tests).
void resetVelnaEngine();

}  // namespace speech
