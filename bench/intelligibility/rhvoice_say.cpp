// intelligibility_rhvoice: RHVoice's Letícia on her own, as a reference voice
// for the intelligibility benchmark: each item's text straight to the
// library, the samples written as a 16 kHz mono 16-bit WAV.
// Usage: intelligibility_rhvoice REFERENCE_TSV OUTDIR
// REFERENCE_TSV: lines "id<TAB>kind<TAB>text" (UTF-8); existing WAVs are kept.
#include <RHVoice.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/resample.h"
#include "sound/wav.h"

namespace {

// The literal is split because a hex escape takes every hex digit after it: joined up, the c of
// "cia" would be read as part of \xad.
const char* const kVoice =
    "Let\xc3\xad"
    "cia-F123";
// Filled by the two callbacks below and read by main, which resets both before each item.
int rate = 0;
std::vector<float> samples;

int onRate(int r, void*) {
    rate = r;
    return 1;
}
// Appends, so speech delivered in several pieces ends up as one run. Dividing by 32768 maps -32768
// to exactly -1.0 and keeps 32767 just under 1.0.
int onSpeech(const short* s, unsigned int n, void*) {
    for (unsigned int i = 0; i < n; ++i) samples.push_back(s[i] / 32768.0f);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: intelligibility_rhvoice REFERENCE_TSV OUTDIR\n");
        return 2;
    }
    const std::string outDir = argv[2];
    std::filesystem::create_directories(outDir);
    // An empty settings folder: no RHVoice.conf of the machine changes her.
    char config[] = "/tmp/intelligibility-rhvoice-XXXXXX";
    // mkdtemp writes the final name into config itself, so it has to be a writable array.
    if (!mkdtemp(config)) return 1;
    RHVoice_init_params init;
    // Zeroed first, so the callbacks and options not set below stay null.
    std::memset(&init, 0, sizeof init);
    init.data_path = "/usr/share/RHVoice";
    init.config_path = config;
    init.callbacks.set_sample_rate = onRate;
    init.callbacks.play_speech = onSpeech;
    RHVoice_tts_engine engine = RHVoice_new_tts_engine(&init);
    // Done before the engine check, so the folder goes on both paths.
    rmdir(config);
    if (!engine) {
        std::fprintf(stderr, "RHVoice did not start\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    int done = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The kind between the two tabs is skipped; any later tab stays in the text.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const std::string id = line.substr(0, t1), text = line.substr(t2 + 1);
        const std::string out = outDir + "/" + id + ".wav";
        if (std::filesystem::exists(out)) continue;
        RHVoice_synth_params params;
        std::memset(&params, 0, sizeof params);
        params.voice_profile = kVoice;
        params.relative_rate = 1.0;
        params.relative_pitch = 1.0;
        params.relative_volume = 1.0;
        params.punctuation_mode = RHVoice_punctuation_none;
        params.capitals_mode = RHVoice_capitals_off;
        samples.clear();
        // Back to 0 so that an item for which no rate is reported is skipped below, not written at
        // the previous item's rate.
        rate = 0;
        RHVoice_message m =
            RHVoice_new_message(engine, text.c_str(), static_cast<unsigned int>(text.size()),
                                RHVoice_message_text, &params, nullptr);
        if (!m) continue;
        // The callbacks fill rate and samples during this call.
        RHVoice_speak(m);
        RHVoice_delete_message(m);
        if (rate <= 0) continue;
        std::vector<float> at16 = rate == 16000 ? samples : resample::convert(samples, rate, 16000);
        std::vector<uint8_t> data;
        for (float x : at16) {
            // Clamped before scaling, as resampling can overshoot full scale. For example, 0.5
            // gives 16383.5, rounded to 16384 (0x4000), stored low byte first as 00 40.
            const long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, x)) * 32767.0f);
            data.push_back(static_cast<uint8_t>(v & 0xff));
            data.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
        }
        wav::Format f{};
        f.rate = 16000;
        f.bits = 16;
        f.channels = 1;
        std::string error;
        // Only files written in this run count; items skipped or failed leave the exit code at 0.
        if (wav::writeFile(out, f, data, error)) ++done;
    }
    RHVoice_delete_tts_engine(engine);
    std::printf("rendered %d\n", done);
    return 0;
}
