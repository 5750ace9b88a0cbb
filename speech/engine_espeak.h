// Engine type 4: the espeak-ng library synthesizing in the program. It runs in
// synchronous mode on the program's thread; each piece of samples it makes goes
// straight to the sound output, on the device the clips use, so a key cuts it
// as it cuts a clip, and the synthesis itself stops at the next piece.
#pragma once

#include <string>

#include "speech/engines.h"

namespace speech {

const EngineAdapter* espeakAdapter();

// The voices VOZ counts in, Brazilian Portuguese first.
struct EspeakVoice {
    const char* name;  // espeak-ng's voice name, with a variant after "+"
    const char* description;
};
extern const EspeakVoice espeakVoices[];
extern const int espeakVoiceCount;

// VOZ 0 and 1 choose the first voice; a number past the list, the last.
int espeakVoiceIndex(int voice);

// VELOCIDADE (only used when not 0): -10..10 are steps of 15 words per minute
// around espeak-ng's normal 175; any other value is words per minute. The
// result is held within espeak-ng's 80..450.
int espeakRate(int rate);
// TOM (only used when not 0): -10..10 are steps of 5 around espeak-ng's
// middle pitch 50; the result is held within 0..100.
int espeakPitch(int pitch);

// The text as handed to the engine: blanks around it removed, a lone digit
// followed by "." so that it is read as a number. Empty: nothing to say.
std::string espeakText(const std::string& text);

}  // namespace speech
