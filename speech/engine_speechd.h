// Engine types 5 and 54: voices of the desktop's speech service, Speech
// Dispatcher, reached through libspeechd. Speech is asynchronous: the service's
// end and cancel notifications arrive on libspeechd's own thread and only wake
// the program's thread up. Every libspeechd call is made on one call thread per
// connection, and the program's thread waits for each a bounded time (under a
// second): a service that stops answering is given up like one that went away,
// and speech takes the built-in path.
//
// Type 5 speaks with the output module the desktop chose as its default (the one
// a screen reader such as Orca uses). Type 54 speaks with the RHVoice module,
// whose natural voices include the Brazilian Letícia; where that module is not
// installed, type 54 does not start and speech stays on the built-in path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "speech/engines.h"

namespace speech {

const EngineAdapter* speechDispatcherAdapter();         // type 5
const EngineAdapter* speechDispatcherNaturalAdapter();  // type 54

// How voices are numbered (VOZ 1 = the first): Brazilian Portuguese first, then
// the other Portuguese voices, then the rest, each group in the service's order.
struct ServiceVoice {
    std::string name, language, variant;
};
std::vector<ServiceVoice> orderServiceVoices(std::vector<ServiceVoice> voices);

// VOZ and VELOCIDADE as the service gets them: a voice number outside 1..count
// chooses the first voice and also sets the rate back to 0; the rate -10..10
// becomes the service's -100..100. Either left out (engineUnset) is not sent,
// so the voice and rate the desktop chose stay.
struct ServiceVoiceChoice {
    std::optional<int> index;  // into the ordered list
    std::optional<int> rate;
};
ServiceVoiceChoice chooseServiceVoice(int voice, int rate, int count);

}  // namespace speech
