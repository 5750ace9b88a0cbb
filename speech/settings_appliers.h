// The settings speechInit applies: the tuning of the built-in voice for a speed,
// large print, and the engine back end chosen in the settings file.
#pragma once

namespace speech {

// Section SINTETIZADOR, keys suffixed with the speed: unit timing, the fast
// sound modes and the pauses after punctuation.
void applySpeedSettings(int speed);
// Section BAIXAVISAO: magnification and colours of the large-print echo.
void applyLowVisionSettings();
// TRADUTOR/SAPI and section SERVFALA; true when an engine back end started.
bool startConfiguredEngine();

}  // namespace speech
