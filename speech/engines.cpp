#include "speech/engines.h"

#include <array>

#include "console/window.h"
#include "platform/transcript.h"
#include "speech/engine_registry.h"

namespace speech {

const EngineAdapter nullEngine = {
    "none",
    [](int, int, int) { return false; },
    [](const std::string&) {},
    [](BusyMode) { return false; },
    [] {},
    [] {},
    false,
};

namespace {

struct State {
    bool registered = false;
    const EngineAdapter* active = &nullEngine;
    int type = 5;  // TIPOSAPI of the last start
    std::array<const EngineAdapter*, engineKindCount> adapters{};
    bool releasedAtClose = false;  // the console's close lets go of the back end
};

// The flag is set before the back ends register, because registerEngine comes back through this
// function and would otherwise recurse without end. The slots are filled first, since filling them
// later would wipe out what was registered.
State& st() {
    static State s;
    if (!s.registered) {
        s.registered = true;
        s.adapters.fill(&nullEngine);
        registerCompiledEngines();
    }
    return s;
}

// The only place that reads the engine type.
EngineKind kindOf(int type) {
    switch (type) {
        case 3:
            return EngineKind::mbrolaFrontEnd;
        case 4:
            return EngineKind::espeak;
        case 54:
            return EngineKind::speechServiceNatural;
        default:
            return EngineKind::speechService;
    }
}

// However the program ends (its close button, a signal, a fatal start-up
// error), the running back end is silenced and let go of: its threads and
// connections must not outlive it.
void releaseAtClose() {
    State& s = st();
    if (s.active == &nullEngine) return;
    const EngineAdapter* running = s.active;
    running->stop();
    running->done();
    s.active = &nullEngine;
}

}  // namespace

void registerEngine(EngineKind kind, const EngineAdapter& adapter) {
    st().adapters[static_cast<std::size_t>(kind)] = &adapter;
}

bool engineStart(int voice, int rate, int pitch, int type) {
    State& s = st();
    const EngineKind kind = kindOf(type);
    s.type = type;
    // Only espeak-ng takes rates above 10 (its rate is in words a minute).
    if (kind != EngineKind::espeak && rate != engineUnset && rate > 10) rate = 0;
    s.active = s.adapters[static_cast<std::size_t>(kind)];
    if (!s.active->keepsUnset) {
        if (voice == engineUnset) voice = 0;
        if (rate == engineUnset) rate = 0;
    }
    if (!s.active->start(voice, rate, pitch)) {
        s.active = &nullEngine;
        return false;
    }
    if (!s.releasedAtClose) {
        s.releasedAtClose = true;
        console::atConsoleClose(releaseAtClose);
    }
    while (engineBusy(BusyMode::queuedOnly)) console::delayMs(50);
    return true;
}

void engineSpeak(const std::string& text) {
    State& s = st();
    // Every back end's text is logged here, the same way.
    if (s.active != &nullEngine)
        platform::transcriptEvent("engine", std::to_string(s.type) + " " + text);
    s.active->speak(text);
}

bool engineBusy(BusyMode mode) {
    console::pumpAllMessages();
    return st().active->busy(mode);
}

bool engineLost() {
    const EngineAdapter* a = st().active;
    // A back end that leaves this pointer null, as the null engine does, counts as never lost.
    return a && a->lost && a->lost();
}

void engineStop() {
    st().active->stop();
}

void engineSilence() {
    if (engineBusy(BusyMode::queuedOrPlaying) || st().active->stopWhenIdle) engineStop();
}

void engineDone() {
    State& s = st();
    s.active->done();
    s.active = &nullEngine;
}

void resetEngines() {
    // The fresh state has its flag cleared, so the next access registers the back ends again.
    st() = State{};
}

}  // namespace speech
