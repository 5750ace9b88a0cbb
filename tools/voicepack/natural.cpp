/*
 * Speaks text with one RHVoice voice and returns the sound as float samples with their rate.
 * naturalOpen starts the engine, naturalSpeak sends one text through it, and naturalClose releases
 * it. RHVoice delivers its results through two callbacks, which put them in file-level variables
 * for naturalSpeak to pick up, so texts must be spoken one at a time.
 */
#include "tools/voicepack/natural.h"

#include <RHVoice.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace voicepack {

// The literal is split because a hex escape takes in every hex digit after it: unsplit, the c of
// cia would become part of \xad.
const char* const kNaturalVoice =
    "Let\xc3\xad"
    "cia-F123";

namespace {

constexpr const char* kDataPath = "/usr/share/RHVoice";

RHVoice_tts_engine engine = nullptr;
int sampleRate = 0;
std::vector<float>* sink = nullptr;

int onSampleRate(int rate, void*) {
    sampleRate = rate;
    return 1;
}

// Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0. Returning 1 tells RHVoice to
// go on.
int onSpeech(const short* samples, unsigned int count, void*) {
    if (sink)
        for (unsigned int i = 0; i < count; ++i) sink->push_back(samples[i] / 32768.0f);
    return 1;
}

bool hasVoice(RHVoice_tts_engine e) {
    const RHVoice_voice_info* voices = RHVoice_get_voices(e);
    const unsigned int n = RHVoice_get_number_of_voices(e);
    for (unsigned int i = 0; i < n; ++i)
        if (voices[i].name && std::strcmp(voices[i].name, kNaturalVoice) == 0) return true;
    return false;
}

}  // namespace

bool naturalOpen(std::string& error) {
    if (engine) return true;
    // An empty settings folder of our own: a user's or the machine's
    // RHVoice.conf would otherwise change the clips.
    char settings[] = "/tmp/voicepack-rhvoice-XXXXXX";
    if (!mkdtemp(settings)) {
        error = "RHVoice: no scratch folder for its settings";
        return false;
    }
    RHVoice_init_params params;
    std::memset(&params, 0, sizeof params);
    params.data_path = kDataPath;
    params.config_path = settings;
    params.callbacks.set_sample_rate = onSampleRate;
    params.callbacks.play_speech = onSpeech;
    engine = RHVoice_new_tts_engine(&params);
    // The folder only has to exist while the engine starts, so it goes on success and failure
    // alike.
    rmdir(settings);
    if (!engine) {
        error = std::string("RHVoice did not start (data in ") + kDataPath + ")";
        return false;
    }
    if (!hasVoice(engine)) {
        // Resets engine to null, so a later naturalOpen tries again instead of returning true at
        // its first line.
        naturalClose();
        error = std::string("RHVoice has no voice ") + kNaturalVoice +
                " (Debian package rhvoice-brazilian-portuguese)";
        return false;
    }
    return true;
}

bool naturalSpeak(const std::string& text, const NaturalProsody& prosody, Audio& out,
                  std::string& error) {
    out.samples.clear();
    out.diagnostics.clear();
    out.rate = 0;
    if (!engine) {
        error = "RHVoice is not started";
        return false;
    }
    RHVoice_synth_params params;
    std::memset(&params, 0, sizeof params);
    params.voice_profile = kNaturalVoice;
    params.absolute_pitch = prosody.pitch;
    params.relative_rate = prosody.rate;
    params.relative_pitch = 1.0;
    params.relative_volume = 1.0;
    // The texts are prepared for speaking; no sign is ever read out.
    params.punctuation_mode = RHVoice_punctuation_none;
    params.capitals_mode = RHVoice_capitals_off;
    // Cleared so that a rate left by an earlier text cannot pass the check after RHVoice_speak.
    sampleRate = 0;
    RHVoice_message message =
        RHVoice_new_message(engine, text.c_str(), static_cast<unsigned int>(text.size()),
                            RHVoice_message_text, &params, nullptr);
    if (!message) {
        error = "\"" + text + "\": RHVoice refused the text";
        return false;
    }
    sink = &out.samples;
    const int spoken = RHVoice_speak(message);
    sink = nullptr;
    RHVoice_delete_message(message);
    if (!spoken || sampleRate <= 0) {
        error = "\"" + text + "\": RHVoice did not speak it";
        // A failed run may already have delivered part of the speech.
        out.samples.clear();
        return false;
    }
    out.rate = sampleRate;
    return true;
}

void naturalClose() {
    if (engine) RHVoice_delete_tts_engine(engine);
    engine = nullptr;
    sink = nullptr;
}

}  // namespace voicepack
