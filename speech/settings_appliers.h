// The settings speechInit applies: the tuning of the built-in voice for a speed
// (read here, applied by the speech service), large print, and the engine back
// end chosen in the settings file.
#pragma once

namespace speech {

// What the settings file ties to a speed: section SINTETIZADOR, keys suffixed
// with the speed. setSpeed (speech.h) applies it.
struct SpeedSettings {
    int unitCut = 0, unitKept = 0, wordGap = 0;  // CORTEFON, SOBRAFON, INTERPAL
    bool fastMode = false;                       // CORTAFALA
    bool rateBoost = false;                      // RAPIDINHO
    int pausePeriodMs = 250, pauseCommaMs = 150, pauseColonMs = 200;
};
SpeedSettings readSpeedSettings(int speed);
// Section BAIXAVISAO: magnification and colours of the large-print echo.
void applyLowVisionSettings();
// TRADUTOR/SAPI and section SERVFALA; true when an engine back end started.
bool startConfiguredEngine();

}  // namespace speech
