// Latency and speed of the speech path, measured on the real SDL audio path
// (run with SDL_AUDIODRIVER=disk or a sound card; SDL_VIDEODRIVER=dummy is fine):
//   1. a key event -> the first sample of the key's spoken clip reaching the audio callback
//   2. a key press during a long clip -> the callback playing silence
//   3. speakText of a ten-word sentence -> the first sample reaching the callback
//   4. the same key press during a long sentence spoken by espeak-ng (engine type 4),
//      which plays through the same sound output
// and, on the headless platform, 4. the unit voice's synthesis speed in seconds
// of audio per second of CPU. Prints median and worst of each.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/window.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/speech.h"

namespace {

constexpr int rounds = 15;

void settle() {
    speech::waitForSpeechEnd();
    for (int i = 0; i < 5; ++i) console::delayMs(20);
}

// Waits (pumping events) until `probe` reports a time, at most two seconds.
uint64_t waitFor(uint64_t (*probe)()) {
    for (int i = 0; i < 200 && probe() == 0; ++i) console::delayMs(10);
    return probe();
}

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-58s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %6.1f ms   worst %6.1f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A key press while `start` has speech playing -> the callback playing silence.
std::vector<double> keyToSilenceRounds(void (*start)()) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        settle();
        start();
        console::delayMs(150);
        platform::sdlAudioProbeArm();
        uint64_t t0 = platform::sdlMonotonicMicros();
        platform::sdlInjectKey('x');
        while (speech::isSpeaking()) console::waitAndPump(5);
        uint64_t t1 = waitFor(platform::sdlAudioProbeSilenceUs);
        if (t1) ms.push_back((t1 - t0) / 1000.0);
        speech::flushKeys();
    }
    return ms;
}

}  // namespace

int main() {
    platform::useBackend(platform::sdlBackend());
    console::setProgramExit([](int) {});
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");

    std::vector<double> keyToSound, keyToSilence, textToSound;
    for (int r = 0; r < rounds; ++r) {
        settle();
        platform::sdlAudioProbeArm();
        uint64_t t0 = platform::sdlMonotonicMicros();
        platform::sdlInjectKey('a');
        uint8_t key = console::readKey();
        speech::speakChar(key);
        uint64_t t1 = waitFor(platform::sdlAudioProbeFirstSampleUs);
        if (t1) keyToSound.push_back((t1 - t0) / 1000.0);
    }
    const std::string longText =
        "um dois tres quatro cinco seis sete oito nove dez onze doze treze quatorze";
    keyToSilence = keyToSilenceRounds([] {
        sound::WavOptionsGuard keep;
        sound::wavOptions().noWait = true;
        speech::spellText("abcdefghijklmnopqrstuvwxyz");  // queues without waiting
    });
    const std::string sentence = "Linha tres coluna cinco grelha dois completa sem erros agora sim";
    for (int r = 0; r < rounds; ++r) {
        settle();
        platform::sdlAudioProbeArm();
        uint64_t t0 = platform::sdlMonotonicMicros();
        speech::speakText(sentence);
        uint64_t t1 = waitFor(platform::sdlAudioProbeFirstSampleUs);
        if (t1) textToSound.push_back((t1 - t0) / 1000.0);
    }
    speech::speechDone();

    // The same key press during espeak-ng's speech: the settings of this run's
    // private home choose engine type 4.
    settings::writeSetting("TRADUTOR", "SAPI", "Sim");
    settings::writeSetting("SERVFALA", "TIPOSAPI", "4");
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    std::vector<double> engineKeyToSilence;
    if (speech::speechSettings().engineActive) {
        engineKeyToSilence = keyToSilenceRounds([] {
            speech::speakText(
                "Linha tres coluna cinco grelha dois completa sem erros agora sim, e depois "
                "mais uma frase longa para que a voz ainda fale quando a tecla chegar");
        });
    }
    speech::speechDone();
    settings::writeSetting("TRADUTOR", "SAPI", "N");

    report("key event -> first sample of its clip in the callback", keyToSound);
    report("key press during a long clip -> silence in the callback", keyToSilence);
    report("speakText of a ten-word sentence -> first sample", textToSound);
    report("key press during espeak-ng speech (type 4) -> silence", engineKeyToSilence);

    // Synthesis speed: the unit voice on the headless platform, where playing takes no real time.
    platform::useBackend(platform::headlessBackend());
    platform::headless::reset();
    // A key far in the future keeps the headless program from closing at its first idle moment.
    std::vector<platform::ScriptEntry> keepAlive(1);
    keepAlive[0].key = 'X';
    keepAlive[0].delayMs = 999999999;
    platform::headless::setScript(keepAlive);
    sound::resetSound();
    speech::resetSpeech();
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    platform::headless::clearPlayedBlocks();
    std::string text;
    for (int i = 0; i < 20; ++i) text += sentence + ". ";
    double before = cpuSeconds();
    speech::speakText(text);
    double cpu = cpuSeconds() - before;
    // The sink keeps only the newest blocks of a long run; its totals count them all.
    uint64_t bytes = platform::headless::playedTotals().bytes;
    double audio = static_cast<double>(bytes) / 11025.0;
    std::printf("%-58s %.1f s of audio in %.3f s of CPU: %.0f x real time\n",
                "unit voice synthesis speed", audio, cpu, cpu > 0 ? audio / cpu : 0.0);
    return 0;
}
