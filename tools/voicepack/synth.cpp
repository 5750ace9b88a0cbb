/*
 * Turns text into float samples through espeak-ng and helps work round diphones that MBROLA's br4
 * lacks. synthOpen comes first, then synthSelectVoice, then synthSpeak or synthPhonemes; after
 * synthClose the engine cannot be opened again. While a text is spoken, espeak-ng calls collect,
 * which fills the caller's vector through sink, and StderrCapture gathers the complaints that
 * hasMissingDiphones later searches.
 */
#include "tools/voicepack/synth.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace voicepack {

namespace {

bool opened = false;
// espeak-ng hangs in espeak_ng_Terminate when it is started a second time in
// one process, so it starts once.
bool terminated = false;
std::string voice;
int rateWpm = espeakRATE_NORMAL;
int basePitch = 50;
// The rate the voice really produces: MBROLA voices give 16000 Hz while
// espeak_ng_GetSampleRate keeps saying 22050, and only a SAMPLERATE event tells.
int sampleRate = 0;
std::vector<float>* sink = nullptr;

// Reads the events first, up to their terminating entry, then appends the samples scaled by 32768
// to the range -1.0 to just under 1.0. wav is null when espeak-ng has no more sound to give.
// Returning 0 lets the synthesis continue.
int collect(short* wav, int count, espeak_EVENT* events) {
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_SAMPLERATE && e->id.number > 0) sampleRate = e->id.number;
    if (sink && wav)
        for (int i = 0; i < count; ++i) sink->push_back(wav[i] / 32768.0f);
    return 0;
}

std::string statusText(espeak_ng_STATUS status) {
    char buffer[256] = {0};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return buffer;
}

// espeak-ng relays the MBROLA process's complaints (unknown diphones, which it
// replaces by silence) to our standard error. The only way to see them is to
// point standard error at a scratch file while a text is spoken.
class StderrCapture {
  public:
    // Flushing first sends text already buffered to the real standard error, not the scratch file.
    // If the file or the descriptor copy cannot be made, saved_ stays -1: speech goes on and
    // finish returns an empty text.
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (file_) saved_ = dup(2);
        if (saved_ >= 0 && dup2(fileno(file_), 2) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~StderrCapture() { finish(); }
    // Flushes while descriptor 2 still points at the scratch file, then restores it. The rewind is
    // needed because writing left the shared file position at the end. Resetting saved_ and file_
    // makes the destructor's second call do nothing.
    std::string finish() {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buffer[1024];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return text;
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Accepts both layouts: for br4, a file br4 inside a folder br4, or a plain file br4 directly in
// the mbrola folder.
bool mbrolaVoiceInstalled(const std::string& database) {
    if (database.empty() || database.find('/') != std::string::npos) return false;
    for (const char* dir : {"/usr/share/mbrola/", "/usr/local/share/mbrola/"}) {
        std::string base = dir + database;
        if (isFile(base + "/" + database) || isFile(base)) return true;
    }
    return false;
}

bool synthOpen(std::string& error) {
    if (opened) return true;
    if (terminated) {
        error = "espeak-ng cannot be started twice in one process";
        return false;
    }
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status != ENS_OK) {
        error = "espeak-ng did not start: " + statusText(status);
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    // In synchronous mode the callback runs during the synthesis call, so sink can point at the
    // caller's vector just for that time.
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        error = "espeak-ng output did not start: " + statusText(status);
        espeak_ng_Terminate();
        return false;
    }
    espeak_SetSynthCallback(collect);
    opened = true;
    voice.clear();
    return true;
}

bool synthSelectVoice(const std::string& name, std::string& error) {
    if (!opened) {
        error = "espeak-ng is not started";
        return false;
    }
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(name.c_str());
    if (status != ENS_OK) {
        error = "voice " + name + ": " + statusText(status);
        return false;
    }
    voice = name;
    // Until the voice reports its own rate, assume the engine's.
    sampleRate = espeak_ng_GetSampleRate();
    // Sends the remembered values again, so speakClip's switch to pt-br and back keeps the rate
    // and pitch that main set, by default 175 and 75.
    return synthSetRate(rateWpm, error) && synthSetPitch(basePitch, error);
}

bool synthSetRate(int wordsPerMinute, std::string& error) {
    if (wordsPerMinute < espeakRATE_MINIMUM || wordsPerMinute > espeakRATE_MAXIMUM) {
        error = "speaking rate " + std::to_string(wordsPerMinute) + " is outside " +
                std::to_string(espeakRATE_MINIMUM) + "-" + std::to_string(espeakRATE_MAXIMUM);
        return false;
    }
    // Stored before the check below, so a rate set before synthOpen takes effect when a voice is
    // selected.
    rateWpm = wordsPerMinute;
    if (!opened) return true;
    espeak_ng_STATUS status = espeak_ng_SetParameter(espeakRATE, wordsPerMinute, 0);
    if (status != ENS_OK) {
        error = "speaking rate: " + statusText(status);
        return false;
    }
    return true;
}

bool synthSetPitch(int pitch, std::string& error) {
    if (pitch < 0 || pitch > 100) {
        error = "pitch " + std::to_string(pitch) + " is outside 0-100";
        return false;
    }
    basePitch = pitch;
    if (!opened) return true;
    espeak_ng_STATUS status = espeak_ng_SetParameter(espeakPITCH, pitch, 0);
    if (status != ENS_OK) {
        error = "pitch: " + statusText(status);
        return false;
    }
    return true;
}

bool synthSpeak(const std::string& text, Audio& out, std::string& error) {
    out.samples.clear();
    out.rate = 0;
    if (!opened || voice.empty()) {
        error = "no voice selected";
        return false;
    }
    out.diagnostics.clear();
    sink = &out.samples;
    StderrCapture capture;
    // The size includes the terminating zero. espeakPHONEMES makes text in [[ ]] be read as
    // phonemes, which speakClip needs for its repaired retry.
    espeak_ng_STATUS status =
        espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                             espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
    if (status == ENS_OK) status = espeak_ng_Synchronize();
    // Taken after espeak_ng_Synchronize, so late complaints are included. They do not make this
    // call fail; the caller has to check them.
    out.diagnostics = capture.finish();
    sink = nullptr;
    if (status != ENS_OK) {
        error = "\"" + text + "\": " + statusText(status);
        out.samples.clear();
        return false;
    }
    // Not reset for each text: the last reported rate holds until another report or voice
    // selection.
    out.rate = sampleRate;
    if (out.rate <= 0) {
        error = "\"" + text + "\": the voice gave no sample rate";
        return false;
    }
    return true;
}

// Mode 0 gives espeak-ng's ASCII phoneme names, the notation repairForBr4 works on. On false,
// speakClip skips the repair and turns to its fallback voice, if it has one.
bool synthPhonemes(const std::string& text, std::string& phonemes) {
    phonemes.clear();
    if (!opened || voice.empty()) return false;
    const void* rest = text.c_str();
    const char* first = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, 0);
    if (!first || rest != nullptr) return false;  // empty, or more than one clause
    phonemes = first;
    while (!phonemes.empty() && phonemes.front() == ' ') phonemes.erase(0, 1);
    while (!phonemes.empty() && phonemes.back() == ' ') phonemes.pop_back();
    return !phonemes.empty();
}

// Makes two changes in one pass: "*@-" becomes "*", and z before a consonant becomes s, looking
// past stress marks. So "mez'mu" gives "mes'mu", with the mark kept, while "kaza" stays as it is.
// A result equal to the input tells speakClip that a retry is pointless.
std::string repairForBr4(const std::string& phonemes) {
    auto isVowel = [](char c) {
        return std::string_view("aeiouAEIOUy&@").find(c) != std::string_view::npos;
    };
    auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*';
    };
    std::string out;
    for (size_t i = 0; i < phonemes.size(); ++i) {
        // With the loop's own step, i += 2 passes all three characters.
        if (phonemes.compare(i, 3, "*@-") == 0) {
            out += '*';
            i += 2;
            continue;
        }
        if (phonemes[i] == 'z') {
            size_t j = i + 1;
            while (j < phonemes.size() && (phonemes[j] == '\'' || phonemes[j] == ',')) ++j;
            // The * counts as a consonant here, so "z*" becomes "s*"; a z at the end or before a
            // space stays.
            if (j < phonemes.size() && isLetter(phonemes[j]) && !isVowel(phonemes[j])) {
                out += 's';
                continue;
            }
        }
        out += phonemes[i];
    }
    return out;
}

// Other messages do not count, and an empty text, as after a failed capture, gives false.
bool hasMissingDiphones(const std::string& diagnostics) {
    return diagnostics.find("unknown") != std::string::npos;
}

std::string synthVoice() {
    return voice;
}

void synthClose() {
    if (!opened) return;
    espeak_ng_Terminate();
    opened = false;
    terminated = true;
    voice.clear();
    sink = nullptr;
}

}  // namespace voicepack
