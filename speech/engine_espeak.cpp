#include "speech/engine_espeak.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "console/keyboard.h"
#include "console/window.h"
#include "sound/wav.h"
#include "sound/wavplay.h"
#include "text/cp1252.h"

namespace speech {

const EspeakVoice espeakVoices[] = {
    {"pt-br", "portugu\xeas do Brasil, voz masculina do espeak-ng"},
    {"pt-br+f3", "portugu\xeas do Brasil, voz feminina do espeak-ng"},
    {"mb-br4", "portugu\xeas do Brasil com a voz MBROLA br4 (pacotes mbrola e mbrola-br4)"},
    {"pt", "portugu\xeas de Portugal"},
    {"es", "espanhol"},
    {"en-us", "ingl\xeas americano"},
};
const int espeakVoiceCount = static_cast<int>(std::size(espeakVoices));

namespace {

// Longest text handed over at once, in characters.
constexpr size_t textLimit = 63999;
// espeak-ng's volume (100 its own) that brings its speech level to the clips'.
constexpr int kVolume = 126;
// Milliseconds of sound per callback: about one block of the sound output at 22050 Hz.
constexpr int pieceMs = 185;

struct State {
    bool initialised = false;  // once per process: this espeak-ng hangs initialising again
    bool running = false;
    int firstSampleRate = 0;   // what initialising reported
    int sampleRate = 22050;    // espeak-ng's; MBROLA voices change it while speaking
    int pendingBuffers = 0;    // texts started and not yet finished
    bool audioActive = false;  // samples of ours are on the device
    bool stopRequested = false;
    std::exception_ptr failure;  // thrown inside the callback, rethrown outside the library
};

State& st() {
    static State s;
    return s;
}

// Hands 16-bit mono samples to the sound output; returns once they are queued.
void playPiece(const short* samples, int count, int rate) {
    sound::playSamples(reinterpret_cast<const uint8_t*>(samples), static_cast<size_t>(count) * 2,
                       wav::Format{rate, 16, 1});
}

// Called by espeak-ng on our own thread, inside espeak_Synth. Returning 1 ends the synthesis.
int takeSamples(short* samples, int count, espeak_EVENT* events) {
    State& s = st();
    try {
        for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
            if (e->type == espeakEVENT_SAMPLERATE && e->id.number > 0) s.sampleRate = e->id.number;
        if (s.stopRequested || console::keyPressed()) return 1;
        if (samples && count > 0) {
            s.audioActive = true;
            playPiece(samples, count, s.sampleRate);
        }
        return console::keyPressed() ? 1 : 0;
    } catch (...) {
        // An exception must not cross the library's C frames.
        s.failure = std::current_exception();
        return 1;
    }
}

void stop() {
    State& s = st();
    s.stopRequested = true;
    if (s.audioActive) sound::stopWav();
    s.audioActive = false;
    s.pendingBuffers = 0;
}

bool start(int voice, int rate, int pitch) {
    State& s = st();
    bool initialised = s.initialised;
    int sampleRate = s.firstSampleRate;
    s = State{};
    if (!initialised) {
        sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, pieceMs, nullptr,
                                       espeakINITIALIZE_DONT_EXIT);
        if (sampleRate <= 0) return false;
        espeak_SetSynthCallback(takeSamples);
    }
    s.initialised = true;
    s.firstSampleRate = sampleRate;
    s.sampleRate = sampleRate;
    if (espeak_SetVoiceByName(espeakVoices[espeakVoiceIndex(voice)].name) != EE_OK) return false;
    // A new start sets every parameter, so nothing is kept from the one before.
    espeak_SetParameter(espeakRATE, rate != 0 ? espeakRate(rate) : espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakPITCH, pitch != 0 ? espeakPitch(pitch) : 50, 0);
    // At its own volume (100) espeak-ng speaks 3 dB under the recorded clips;
    // 2 dB more is as far as its peaks allow (0.2 dB under full scale).
    espeak_SetParameter(espeakVOLUME, kVolume, 0);
    s.running = true;
    return true;
}

void speak(const std::string& original) {
    State& s = st();
    std::string text = espeakText(original);
    if (text.empty() || !s.running || console::keyPressed()) return;
    if (s.pendingBuffers > 0) console::delayMs(20);
    std::string utf8 = text::cp1252ToUtf8(text.substr(0, textLimit));
    s.stopRequested = false;
    ++s.pendingBuffers;
    espeak_ERROR result = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                       espeakCHARS_UTF8, nullptr, nullptr);
    s.pendingBuffers = std::max(0, s.pendingBuffers - 1);
    if (result != EE_OK) stop();
    if (s.failure) {
        std::exception_ptr failure = s.failure;
        s.failure = nullptr;
        stop();
        std::rethrow_exception(failure);
    }
}

bool busy(BusyMode mode) {
    State& s = st();
    // The device reports its finished blocks as events, handled before this is asked.
    if (s.audioActive && sound::queuedBlocks() == 0) s.audioActive = false;
    return s.pendingBuffers > 0 || (mode == BusyMode::queuedOrPlaying && s.audioActive);
}

// The library stays loaded for the next start; only the adapter lets go.
void done() {
    State& s = st();
    s.running = false;
    s.pendingBuffers = 0;
    s.audioActive = false;
}

const EngineAdapter adapter = {
    "espeak-ng", start, speak, busy, stop, done, false, nullptr,
};

}  // namespace

const EngineAdapter* espeakAdapter() {
    return &adapter;
}

int espeakVoiceIndex(int voice) {
    return std::clamp(voice, 1, espeakVoiceCount) - 1;
}

int espeakRate(int rate) {
    // Even steps from about 3 syllables a second at -10 to 11 at 10 (mb-br4,
    // measured at the output); the slow side has less room above espeak-ng's
    // floor of 80 words a minute, so it is steeper.
    int wordsPerMinute = rate;
    if (rate >= -10 && rate <= 10) wordsPerMinute = espeakRATE_NORMAL + (rate < 0 ? 10 : 12) * rate;
    return std::clamp(wordsPerMinute, espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int espeakPitch(int pitch) {
    return std::clamp(50 + 5 * pitch, 0, 100);
}

std::string espeakText(const std::string& text) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return "";
    std::string t = text.substr(b, e - b + 1);
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') t += '.';
    return t;
}

}  // namespace speech
