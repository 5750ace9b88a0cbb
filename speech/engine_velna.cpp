#include "speech/engine_velna.h"
#include "speech/data_errors.h"

#include <algorithm>
#include <optional>

#include "console/keyboard.h"
#include "console/window.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "text/cp1252.h"
#include "tts/data_file.h"

namespace speech {

namespace {

constexpr wav::Format velnaFormat{tts::kSampleRate, 16, 1};

struct State {
    std::optional<VelnaConfig> config;  // read at the first start, kept for the run
    bool started = false;
};

State& st() {
    static State s;
    return s;
}

void velnaStop() {
    sound::stopWav();
    platform::postWakeUp();
}

// The engine's sound is the sound output's: busy while blocks are queued.
bool velnaBusy(BusyMode) {
    bool playing = sound::wavPlaying();
    if (console::keyPressed()) {
        velnaStop();
        playing = false;
    }
    platform::postWakeUp();
    return playing;
}

bool velnaStart(int /*voice*/, int rate, int pitch) {
    State& s = st();
    if (!s.config) s.config = loadVelnaConfig();
    std::string error;
    // No mbrola, no voice or a broken data file: the built-in voice speaks.
    s.started = tts::velnaEngineStart(s.config->files,
                                      tts::velnaVoiceCandidates(tts::velnaEngineFolder()), error);
    if (!s.started) reportDataError(error);
    // Lines of the lists left out do not keep the engine from speaking.
    for (const std::string& skipped : tts::skippedLines()) reportDataError(skipped);
    // A key ends a wait on a silent mbrola as it ends an utterance.
    if (s.started) tts::mbrolaInterruptWith([] { return console::keyPressed(); });
    // A pitch of -11 or lower would make the factor 0 or negative, and MBROLA
    // silent: such a TOM counts as -10, the lowest voice.
    pitch = std::max(pitch, -10);
    tts::velnaEngineFactors(velnaDurationFactor(rate), (pitch + 11) / 11.0);
    return s.started;
}

// Each piece goes to the sound output as MBROLA gives it, so playback starts
// while the rest is synthesized; once the ring of blocks is full, the sound
// output holds synthesis back. A waiting key ends both.
void velnaSpeak(const std::string& text) {
    if (!st().started) return;
    // The speed modes are the built-in voice's; the engine has its own rate.
    sound::WavOverride plain;
    plain.fastMode(false).rateBoost(false);
    tts::velnaEngineSpeak(text, [](const int16_t* samples, size_t count) {
        if (console::keyPressed()) return false;
        sound::playSamples(reinterpret_cast<const uint8_t*>(samples), count * sizeof(int16_t),
                           velnaFormat);
        return !console::keyPressed();
    });
    platform::postWakeUp();
}

void velnaDone() {
    while (velnaBusy(BusyMode::queuedOrPlaying)) console::delayMs(500);
    velnaStop();
    tts::velnaEngineClose();
    st().started = false;
}

}  // namespace

const EngineAdapter velnaEngine = {
    "velna",
    velnaStart,
    velnaSpeak,
    velnaBusy,
    velnaStop,
    velnaDone,
    true,  // its stop also ends a wait for its sound
    // An mbrola that stopped answering is given up until the next start.
    [] { return tts::mbrolaGaveUp(); },
};

VelnaConfig loadVelnaConfig() {
    VelnaConfig c;
    c.database = settings::readSettingOr("VELNATTS", "MBROLA_DB", "br4");
    std::string dir = text::cp1252ToUtf8(settings::readSetting("VELNATTS", "DIR"));
    std::string base = text::cp1252ToUtf8(settings::readSetting("VELNATTS", "BASE"));
    if (dir.empty()) dir = tts::velnaEngineFolder();
    if (base.empty()) base = "portug";
    c.files = tts::velnaFilesIn(dir, base);
    if (!platform::fileExists(c.files.rules))
        c.files = tts::velnaFilesIn(platform::pathIn(dir, "velnatts"), base);
    return c;
}

void resetVelnaEngine() {
    tts::velnaEngineClose();
    st() = State{};
}

double velnaDurationFactor(int rate) {
    // The syllable rate goes as the inverse of the factor. Rate 0 keeps 0.8
    // (about 8.7 syllables a second); each step adds an even share of speed,
    // so that -10 falls to under 4 and 10 reaches about 11.5.
    rate = std::clamp(rate, -10, 10);
    return 0.8 / (1.0 + rate * (rate < 0 ? 0.056 : 0.033));
}

}  // namespace speech
