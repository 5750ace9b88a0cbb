/*
 * Turns entries of the settings into a tuning record for the built-in voice, and into direct calls
 * on the large-print console and the engine back end. The tuning is only returned, and setSpeed
 * passes it on; the other two functions act at once. Nothing is kept here between calls.
 */
#include "speech/settings_appliers.h"

#include <string>

#include "console/largeprint.h"
#include "console/window.h"
#include "settings/settings.h"
#include "speech/engines.h"

namespace speech {

SpeedSettings readSpeedSettings(int speed) {
    const std::string n = std::to_string(speed);
    auto number = [&](const char* key, int fallback) {
        // The speed completes the key: at speed 3, "CORTEFON" is read as CORTEFON3.
        return settings::readNumber("SINTETIZADOR", key + n, fallback);
    };
    SpeedSettings out;
    out.unitCut = number("CORTEFON", 0);
    out.unitKept = number("SOBRAFON", 0);
    out.wordGap = number("INTERPAL", 0);
    out.fastMode = settings::readSwitch("SINTETIZADOR", "CORTAFALA" + n);
    out.rateBoost = settings::readSwitch("SINTETIZADOR", "RAPIDINHO" + n);
    // These fallbacks repeat the defaults in SpeedSettings, so change both together.
    out.pausePeriodMs = number("PAUSAPONTO", 250);
    out.pauseCommaMs = number("PAUSAVIRG", 150);
    out.pauseColonMs = number("PAUSADOISPONTOS", 200);
    return out;
}

void applyLowVisionSettings() {
    // Absent or blank: no large print; anything else that is not 0-10: 3.
    const std::string raw = settings::readSetting("BAIXAVISAO", "AMPLIACAO");
    // Blank is tested first, so that a missing setting does not fall to the 3 meant for bad
    // values: "12" gives 3, "  " gives 0.
    const int magnification = raw.find_first_not_of(' ') == std::string::npos
                                  ? 0
                                  : settings::wholeNumberOr(raw, 3, 0, 10);
    auto colour = [](const char* key, int fallback) {
        return settings::readNumber("BAIXAVISAO", key, fallback, 0, 15);
    };
    console::setLargePrintColours(colour("CORLETRA", 14), colour("CORFUNDO", 6),
                                  colour("CORCURSOR", 3));
    // At 0 the colours are already set, but no window is opened here.
    if (magnification != 0) {
        console::openConsoleWindow();
        console::setLargePrint(1, magnification);
    }
}

bool startConfiguredEngine() {
    if (!settings::readSwitch("TRADUTOR", "SAPI")) return false;
    // A voice or rate left out (or empty) is not sent: the back end keeps the
    // one the player chose for the desktop.
    auto given = [](const char* key) {
        // Testing the text tells a missing key from a written 0, which is sent as 0.
        return settings::readSetting("SERVFALA", key).empty()
                   ? engineUnset
                   : settings::readNumber("SERVFALA", key, 0);
    };
    const int voice = given("VOZ");
    const int rate = given("VELOCIDADE");
    // Unlike voice and rate, a missing pitch or type is sent as 0.
    const int pitch = settings::readNumber("SERVFALA", "TOM", 0);
    const int type = settings::readNumber("SERVFALA", "TIPOSAPI", 0);
    return engineStart(voice, rate, pitch, type);
}

}  // namespace speech
