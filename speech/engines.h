// The engine dispatcher: hands texts to an engine back end (espeak-ng, Speech
// Dispatcher, the text-to-speech front end with MBROLA). Each back end is a
// table of functions with private state, registered at start-up for the kind
// of engine it serves; a kind nobody registered is served by the null engine,
// which fails to start, so speech stays on the built-in path.
#pragma once

#include <climits>
#include <string>

namespace speech {

// What engineBusy asks of a back end.
enum class BusyMode {
    queuedOrPlaying,  // texts still queued, or their sound still playing
    queuedOnly,       // texts still queued
};

struct EngineAdapter {
    const char* name;
    bool (*start)(int voice, int rate, int pitch);
    void (*speak)(const std::string& text);  // cp1252
    bool (*busy)(BusyMode mode);
    void (*stop)();
    void (*done)();
    // Stopped by stopSpeech even when it reports nothing pending (its stop also
    // ends a wait for its sound).
    bool stopWhenIdle;
    // May be null: the back end went away (its daemon died) and cannot speak any more.
    bool (*lost)();
    // Takes engineUnset for a voice or rate the settings leave out, and then
    // keeps the one the desktop chose; other back ends get 0 for it.
    bool keepsUnset = false;
};

// A voice number or rate the settings do not give (VOZ or VELOCIDADE absent).
inline constexpr int engineUnset = INT_MIN;

// Does nothing and fails to start.
extern const EngineAdapter nullEngine;

// The back ends the setting TIPOSAPI chooses from: 3 the front end with MBROLA,
// 4 espeak-ng, 54 the desktop's speech service with its natural voices, any
// other (5, absent) the desktop's speech service with its default voices.
enum class EngineKind { mbrolaFrontEnd, espeak, speechService, speechServiceNatural };
inline constexpr int engineKindCount = 4;

void registerEngine(EngineKind kind, const EngineAdapter& adapter);

// Starts the back end of the type (TIPOSAPI) and, when it started, waits until
// it has nothing queued. False leaves the null engine in charge. A rate above 10
// is taken as 0, except by espeak-ng. Voice and rate may be engineUnset.
bool engineStart(int voice, int rate, int pitch, int type);
void engineSpeak(const std::string& text);
// Processes the program's pending events first, so engine notices arrive.
bool engineBusy(BusyMode mode);
void engineStop();
// stopSpeech's rule: stops the back end when it is busy, or when it asks to be
// stopped even when idle.
void engineSilence();
void engineDone();
// The running back end has gone away: speech takes the built-in path until it is started again.
bool engineLost();

// Back to the start-up state: no engine running, only the compiled-in back ends registered.
void resetEngines();

}  // namespace speech
