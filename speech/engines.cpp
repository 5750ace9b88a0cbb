#include "speech/engines.h"

#include <cctype>
#include <map>

#include "console/largeprint.h"
#include "console/window.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/speech.h"
#include "speech/unit_voice.h"

namespace speech {

namespace {

struct State {
    int type = 5;
    const EngineAdapter* active = nullptr;
    std::map<int, const EngineAdapter*> adapters;
};

State& st() {
    static State s;
    return s;
}

// An engine, or a per-speed switch, is on when its value is not empty and does not begin with "N".
bool engineSwitchOn(const std::string& value) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) != 'N';
}

// A whole number, or `fallback` for an absent or malformed value.
int wholeNumberOr(const std::string& raw, int fallback) {
    size_t b = raw.find_first_not_of(' '), e = raw.find_last_not_of(' ');
    if (b == std::string::npos) return fallback;
    std::string v = raw.substr(b, e - b + 1);
    size_t digits = v[0] == '-' ? 1 : 0;
    if (digits == v.size() || v.size() > 9 ||
        v.find_first_not_of("0123456789", digits) != std::string::npos)
        return fallback;
    return std::stoi(v);
}

// Which adapter serves a type: 3, 4 and 54 have their own; every other is the desktop service's.
const EngineAdapter* adapterFor(int type) {
    auto& adapters = st().adapters;
    auto it = adapters.find(type == 3 || type == 4 || type == 54 ? type : 5);
    return it == adapters.end() ? nullptr : it->second;
}

}  // namespace

void registerEngine(int type, const EngineAdapter* adapter) {
    st().adapters[type] = adapter;
}
int engineType() {
    return st().type;
}

bool engineStart(int voice, int rate, int pitch, int type) {
    State& s = st();
    s.type = type;
    s.active = adapterFor(type);
    bool started = s.active && s.active->start(voice, rate, pitch);
    if (!started) {
        s.active = nullptr;
        return false;
    }
    while (engineBusy(1)) console::delayMs(50);
    return true;
}

void engineSpeak(const std::string& text) {
    if (st().active) st().active->speak(text);
}

bool engineBusy(int mode) {
    console::pumpAllMessages();
    return st().active && st().active->busy(mode);
}

bool engineLost() {
    const EngineAdapter* a = st().active;
    return a && a->lost && a->lost();
}

void engineStop() {
    if (st().active) st().active->stop();
}

void engineDone() {
    State& s = st();
    if (s.active) s.active->done();
    s.active = nullptr;
}

void applySpeedSettings(int speed) {
    speechSettings().currentSpeed = speed;
    std::string n = std::to_string(speed);
    auto number = [&](const char* key, int fallback) {
        return wholeNumberOr(settings::readSetting("SINTETIZADOR", key + n), fallback);
    };
    speech::setDiphoneTiming(number("CORTEFON", 0), number("SOBRAFON", 0), number("INTERPAL", 0));
    sound::wavOptions().fastMode =
        engineSwitchOn(settings::readSetting("SINTETIZADOR", "CORTAFALA" + n));
    sound::wavOptions().rateBoost =
        engineSwitchOn(settings::readSetting("SINTETIZADOR", "RAPIDINHO" + n));
    SpeechSettings& k = speechSettings();
    k.pausePeriodMs = number("PAUSAPONTO", 250);
    k.pauseCommaMs = number("PAUSAVIRG", 150);
    k.pauseColonMs = number("PAUSADOISPONTOS", 200);
}

void applyLowVisionSettings() {
    std::string raw = settings::readSetting("BAIXAVISAO", "AMPLIACAO");
    int magnification = 0;
    if (raw.find_first_not_of(' ') != std::string::npos) {
        magnification = wholeNumberOr(raw, 3);
        if (magnification < 0 || magnification > 10) magnification = 3;
    }
    auto colour = [](const char* key, int fallback) {
        int c = wholeNumberOr(settings::readSetting("BAIXAVISAO", key), fallback);
        return c < 0 || c > 15 ? fallback : c;
    };
    console::setLargePrintColours(colour("CORLETRA", 14), colour("CORFUNDO", 6),
                                  colour("CORCURSOR", 3));
    if (magnification != 0) {
        console::openConsoleWindow();
        console::setLargePrint(1, magnification);
    }
}

bool startConfiguredEngine() {
    if (!engineSwitchOn(settings::readSetting("TRADUTOR", "SAPI"))) return false;
    int voice = wholeNumberOr(settings::readSetting("SERVFALA", "VOZ"), 0);
    int rate = wholeNumberOr(settings::readSetting("SERVFALA", "VELOCIDADE"), 0);
    int pitch = wholeNumberOr(settings::readSetting("SERVFALA", "TOM"), 0);
    int type = wholeNumberOr(settings::readSetting("SERVFALA", "TIPOSAPI"), 0);
    if (type != 4 && rate > 10) rate = 0;
    return engineStart(voice, rate, pitch, type);
}

void resetEngines() {
    State& s = st();
    s.type = 5;
    s.active = nullptr;
}

}  // namespace speech
