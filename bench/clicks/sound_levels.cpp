// sound_levels: the active speech level (dBFS) of every voice and signal of the
// program, as each reaches the sound output on the headless platform: the
// recorded clips (messages, number words, characters), the unit voice, the
// engines (Velna type 3, espeak-ng type 4), the beep, the click, the
// console's tone and the opening gong; and each one's distance from the clips.
//
//   sound_levels
//
// The settings go to a scratch folder removed at the end.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/clicks/edge_analysis.h"
#include "console/tone.h"
#include "console/window.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "sound/wavplay.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/speech.h"

namespace {

// The played blocks since the last clear, one rate (the first block's), as floats.
std::vector<float> played(int& rate) {
    std::vector<float> out;
    rate = 0;
    for (const auto& b : platform::headless::playedBlocks()) {
        if (rate == 0) rate = b.format.rate;
        if (b.format.rate != rate) continue;
        if (b.format.bits == 8)
            for (uint8_t v : b.data) out.push_back((float(v) - 128.0f) / 128.0f);
        else
            for (size_t i = 0; i + 1 < b.data.size(); i += 2)
                out.push_back(float(int16_t(b.data[i] | (b.data[i + 1] << 8))) / 32768.0f);
    }
    return out;
}

// The largest magnitude played since it was last set to 0.
float loudestPeak = 0;

template <typename F>
double levelOf(F&& say) {
    platform::headless::clearPlayedBlocks();
    say();
    speech::waitForSpeechEnd();
    while (sound::wavPlaying()) console::waitAndPump(10);
    int rate = 0;
    const std::vector<float> s = played(rate);
    for (float v : s) loudestPeak = std::max(loudestPeak, std::fabs(v));
    return rate > 0 ? edges::activeLevelDb(s, rate) : -120.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -120.0 : v[v.size() / 2];
}

void useEngine(const char* type) {
    speech::speechDone();
    settings::writeSetting("TRADUTOR", "SAPI", type ? "Sim" : "N");
    if (type) settings::writeSetting("SERVFALA", "TIPOSAPI", type);
    speech::speechInit(3, platform::dataRoot() + "/som/quadrim");
}

const char* const kSentences[] = {
    "Linha tres, coluna cinco, grelha dois.",
    "Novo jogo gerado.",
    "Faltam um, dois e cinco nesta linha.",
    "O jogo foi salvo com sucesso.",
};

}  // namespace

int main() {
    char pattern[] = "/tmp/sound-levels-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    std::filesystem::create_directories(dir + "/config/Kirano");
    std::ofstream(dir + "/config/Kirano/Kirano.ini") << "[TRADUTOR]\r\nSAPI=N\r\n";
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    platform::useBackend(platform::headlessBackend());
    platform::headless::reset();
    // A key far ahead keeps the headless program from closing when it is idle.
    std::vector<platform::ScriptEntry> keepAlive(1);
    keepAlive[0].key = 'X';
    keepAlive[0].delayMs = 999999999;
    platform::headless::setScript(keepAlive);
    sound::resetSound();
    speech::speechInit(3, platform::dataRoot() + "/som/quadrim");

    std::vector<double> messages, numbers, characters, unit;
    for (const char* key : {"SUINIC", "SUJOGINI", "SUNIVEL", "SUFALTA", "SUOCORRE", "SUABAND",
                            "SUDESEJA", "SUCELVAZ"})
        messages.push_back(levelOf([&] { speech::playClip(key); }));
    for (long long n : {7LL, 46LL, 2027LL, 15LL, 300LL})
        numbers.push_back(
            levelOf([&] { speech::speakNumberWords(speech::numberToWords(n), false); }));
    for (uint8_t c : {'b', 'f', 's', 'x', 'k', '%'})
        characters.push_back(levelOf([&] { speech::speakChar(c); }));
    for (const char* t : {"Novo jogo gerado", "janeiro horas", "fevereiro", "quadrado grelha"})
        unit.push_back(levelOf([&] { speech::speakText(t); }));
    const double clips = median(messages);
    struct Row {
        const char* what;
        double db;
    };
    std::vector<Row> rows = {
        {"clips: messages (median of 8)", clips},
        {"clips: number words (median of 5)", median(numbers)},
        {"clips: characters (median of 6)", median(characters)},
        {"unit voice (median of 4)", median(unit)},
        {"beep", levelOf([] { speech::beep(); })},
        {"click", levelOf([] { speech::playClick(); })},
        {"gong", levelOf([] { speech::playClip("GONG"); })},
    };
    {
        // The console's tone: the looping sound the back end is handed.
        std::vector<float> s;
        console::playTone(1000);
        for (uint8_t v : platform::headless::loopSamples())
            s.push_back((float(v) - 128.0f) / 128.0f);
        console::stopTone();
        std::vector<float> second;  // a 20 ms frame's worth, repeated
        while (second.size() < 11025) second.insert(second.end(), s.begin(), s.end());
        rows.push_back({"console tone (1000 Hz)", edges::activeLevelDb(second, 11025)});
    }
    for (const auto& [type, name] :
         {std::pair{"3", "Velna (type 3)"}, std::pair{"4", "espeak-ng (type 4)"}}) {
        useEngine(type);
        if (!speech::speechSettings().engineActive) {
            std::printf("%-36s did not start\n", name);
            continue;
        }
        std::vector<double> v;
        loudestPeak = 0;
        for (const char* t : kSentences) v.push_back(levelOf([&] { speech::speakText(t); }));
        rows.push_back({name, median(v)});
        std::printf("%s: peak %.1f dBFS\n", name, edges::dbfs(loudestPeak * 32768.0));
    }
    useEngine(nullptr);
    speech::speechDone();
    std::printf("%-36s %8s %10s\n", "", "dBFS", "vs clips");
    for (const Row& r : rows) std::printf("%-36s %8.1f %+10.1f\n", r.what, r.db, r.db - clips);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
