// Engine back ends: the desktop's speech engines and the built-in text-to-speech
// front end. Each is a table of functions with private state; the dispatcher
// routes by engine type. Without a registered back end for a type, starting
// it fails and speech stays on the built-in path.
#pragma once

#include <string>

namespace speech {

struct EngineAdapter {
    const char* name;
    bool (*start)(int voice, int rate, int pitch);
    void (*speak)(const std::string& text);  // cp1252
    bool (*busy)(int mode);                  // mode 1: texts queued; mode 0: also sound playing
    void (*stop)();
    void (*done)();
    // May be null: the back end went away (its daemon died) and cannot speak any more.
    bool (*lost)();
};

// Engine types of the settings (TIPOSAPI): 3 built-in front end, 4 the
// synchronous engine, 54 and any other: the desktop speech service.
void registerEngine(int type, const EngineAdapter* adapter);
int engineType();

bool engineStart(int voice, int rate, int pitch, int type);
void engineSpeak(const std::string& text);
bool engineBusy(int mode);
void engineStop();
void engineDone();
// The running back end has gone away: speech takes the built-in path until it is started again.
bool engineLost();

// Settings applied by speechInit.
void applySpeedSettings(int speed);
void applyLowVisionSettings();
// Reads SAPI and SERVFALA and starts the configured engine; true when one runs.
bool startConfiguredEngine();

void resetEngines();

}  // namespace speech
