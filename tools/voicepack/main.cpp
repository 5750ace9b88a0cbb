// voicepack: speaks every clip of the table with espeak-ng and writes the letters
// folder: <key>.wav at 11025 Hz, 8-bit mono, the telephone tones dtmf_*.wav, and
// faster versions of all of them in rapido/.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "sound/resample.h"
#include "sound/wav.h"
#include "tools/voicepack/cliptable.h"
#include "tools/voicepack/dsp.h"
#include "tools/voicepack/synth.h"

using namespace voicepack;

namespace {

// Number-word clips are joined into a buffer of 30000 sample bytes; no clip of
// the folder may be longer.
constexpr size_t kMaxClipBytes = 30000;
// Anything shorter after trimming is a voice that failed, not a word.
constexpr size_t kMinClipSamples = kPackRate * 40 / 1000;
constexpr int kToneMs = 150;
constexpr const char kToneKeys[] = "0123456789#X";

struct Options {
    std::string table;
    std::string out;
    std::string voice = "auto";
    int rate = 175;
    int fastRate = 300;
    bool fast = true;
};

void usage() {
    std::fprintf(stderr,
                 "usage: voicepack --table FILE --out FOLDER [--voice auto|NAME] [--rate WPM]\n"
                 "                 [--fast-rate WPM] [--no-fast]\n");
}

bool parseInt(const char* s, int& v) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || n < 0 || n > 100000) return false;
    v = static_cast<int>(n);
    return true;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--no-fast") {
            o.fast = false;
        } else if (a == "--table" && hasValue) {
            o.table = argv[++i];
        } else if (a == "--out" && hasValue) {
            o.out = argv[++i];
        } else if (a == "--voice" && hasValue) {
            o.voice = argv[++i];
        } else if (a == "--rate" && hasValue) {
            if (!parseInt(argv[++i], o.rate)) return false;
        } else if (a == "--fast-rate" && hasValue) {
            if (!parseInt(argv[++i], o.fastRate)) return false;
        } else {
            return false;
        }
    }
    auto rateOk = [](int wpm) { return wpm >= 80 && wpm <= 450; };  // espeak-ng's range
    return !o.table.empty() && !o.out.empty() && !o.voice.empty() && rateOk(o.rate) &&
           rateOk(o.fastRate);
}

bool makeFolders(const std::string& path, std::string& error) {
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            error = partial + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + ": not a folder";
        return false;
    }
    return true;
}

// Clips this tool once wrote and the table no longer has; other files stay.
void removeStaleClips(const std::string& folder, const std::set<std::string>& keep) {
    auto names = platform::listFolder(folder);
    if (!names) return;
    std::vector<std::string> stale;
    for (const std::string& name : *names) {
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".wav") != 0) continue;
        if (name[0] != '_' && name.rfind("dtmf_", 0) != 0) continue;
        if (!keep.count(name.substr(0, name.size() - 4))) stale.push_back(name);
    }
    for (const std::string& name : stale) std::remove((folder + "/" + name).c_str());
}

// Synthesized speech to clip samples: trim, resample, level, edges, 8 bits.
std::vector<uint8_t> toClip(const Audio& audio) {
    std::vector<float> s = trimSilence(audio.samples, audio.rate);
    s = resample::convert(s, audio.rate, kPackRate);
    normalizePeak(s, 0.9f);
    fadeEdges(s, kPackRate, 3, 8);
    return toUnsigned8(s);
}

// One attempt with the voice selected now. A clip with a diphone that MBROLA
// had to leave out counts as failed, as does one without sound.
bool speakOnce(const std::string& text, std::vector<uint8_t>& clip, std::string& why) {
    Audio audio;
    if (!synthSpeak(text, audio, why)) return false;
    if (hasMissingDiphones(audio.diagnostics)) {
        why = "\"" + text + "\": " + audio.diagnostics;
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return false;
    }
    clip = toClip(audio);
    if (clip.size() < kMinClipSamples) {
        why = "\"" + text + "\": the voice gave " + std::to_string(clip.size()) + " samples";
        return false;
    }
    return true;
}

enum class Said { Plain, Repaired, Fallback };

// Says a clip with the main voice; with mb-br4, a text that meets a missing
// diphone is tried again from repaired phonemes, and as a last resort the clip
// is said by the fallback voice, after which the main voice comes back.
bool speakClip(const std::string& text, const std::string& voice, const std::string& fallback,
               std::vector<uint8_t>& clip, Said& said, std::string& why) {
    said = Said::Plain;
    if (speakOnce(text, clip, why)) return true;
    std::string phonemes;
    if (voice == "mb-br4" && synthPhonemes(text, phonemes)) {
        std::string repaired = repairForBr4(phonemes);
        std::string again;
        if (repaired != phonemes && speakOnce("[[" + repaired + "]]", clip, again)) {
            said = Said::Repaired;
            return true;
        }
    }
    if (fallback.empty()) return false;
    std::string again;
    bool ok = synthSelectVoice(fallback, again) && speakOnce(text, clip, again);
    std::string back;
    if (!synthSelectVoice(voice, back)) {
        why = back;
        return false;
    }
    if (!ok) {
        why += "; " + fallback + ": " + again;
        return false;
    }
    said = Said::Fallback;
    return true;
}

bool writeClip(const std::string& folder, const std::string& key,
               const std::vector<uint8_t>& samples, std::string& error) {
    return wav::writeFile(folder + "/" + key + ".wav", {kPackRate, 8, 1}, samples, error);
}

// Chooses the voice: MBROLA br4 through espeak-ng when it is installed and
// really speaks, else espeak-ng's own Brazilian voice.
bool chooseVoice(const std::string& wanted, std::string& error) {
    if (wanted != "auto") return synthSelectVoice(wanted, error);
    if (mbrolaVoiceInstalled("br4")) {
        std::string why;
        Audio probe;
        if (synthSelectVoice("mb-br4", why) && synthSpeak("a", probe, why) &&
            !trimSilence(probe.samples, probe.rate).empty())
            return true;
        std::fprintf(stderr, "voicepack: mb-br4 does not speak (%s); using pt-br\n", why.c_str());
    }
    return synthSelectVoice("pt-br", error);
}

struct Pass {
    const char* folder;
    int rate;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseArgs(argc, argv, opt)) {
        usage();
        return 2;
    }
    // MBROLA runs as a child process behind a pipe; if it dies, a write must
    // fail with an error instead of ending this program.
    signal(SIGPIPE, SIG_IGN);
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    std::vector<ClipEntry> clips;
    if (!loadClipTable(opt.table, clips, error)) {
        std::fprintf(stderr, "voicepack: %s\n", error.c_str());
        return 1;
    }
    const std::string fastFolder = opt.out + "/rapido";
    if (!makeFolders(opt.out, error) || (opt.fast && !makeFolders(fastFolder, error))) {
        std::fprintf(stderr, "voicepack: %s\n", error.c_str());
        return 1;
    }
    if (!synthOpen(error) || !synthSetRate(opt.rate, error) || !chooseVoice(opt.voice, error)) {
        std::fprintf(stderr, "voicepack: %s\n", error.c_str());
        synthClose();
        return 1;
    }
    const std::string voice = synthVoice();
    const std::string fallback = voice == "pt-br" ? "" : "pt-br";

    std::vector<Pass> passes = {{"", opt.rate}};
    if (opt.fast) passes.push_back({"/rapido", opt.fastRate});
    std::map<std::string, std::vector<uint8_t>> normal;  // for fast versions that fail
    std::set<std::string> repaired, keys;
    std::vector<std::string> notes;
    for (const Pass& pass : passes) {
        const bool isFast = &pass != &passes.front();
        const std::string folder = opt.out + pass.folder;
        if (!synthSetRate(pass.rate, error)) break;
        for (const ClipEntry& c : clips) {
            const std::string where = opt.table + ":" + std::to_string(c.line) + ": clip " + c.key;
            std::vector<uint8_t> samples;
            Said said;
            std::string why;
            if (isFast) {
                // A fast version is only a nicety: when the voice cannot say the
                // text faster, the clip at the normal rate stands in.
                if (!speakClip(c.text, voice, "", samples, said, why)) {
                    samples = normal[c.key];
                    notes.push_back(c.key + " has no fast version (" + why + ")");
                }
            } else if (!speakClip(c.text, voice, fallback, samples, said, why)) {
                error = where + ": " + why;
                break;
            } else if (said == Said::Fallback) {
                notes.push_back(c.key + " said with " + fallback + " (" + why + ")");
            }
            if (said == Said::Repaired) repaired.insert(c.key);
            if (samples.size() > kMaxClipBytes) {
                error = where + " lasts " + std::to_string(samples.size()) +
                        " samples, more than " + std::to_string(kMaxClipBytes) +
                        ": shorten the text";
                break;
            }
            if (!writeClip(folder, c.key, samples, error)) break;
            if (!isFast && opt.fast) normal[c.key] = std::move(samples);
            keys.insert(c.key);
        }
        if (!error.empty()) break;
    }
    synthClose();
    if (!error.empty()) {
        std::fprintf(stderr, "voicepack: %s\n", error.c_str());
        return 1;
    }

    // Tones stay the same in rapido/: the fast player would otherwise chop them.
    for (const char* k = kToneKeys; *k; ++k) {
        const std::string key = std::string("dtmf_") + *k;
        const std::vector<uint8_t> tone = toUnsigned8(dtmfTone(*k, kPackRate, kToneMs));
        for (const Pass& pass : passes)
            if (!writeClip(opt.out + pass.folder, key, tone, error)) {
                std::fprintf(stderr, "voicepack: %s\n", error.c_str());
                return 1;
            }
        keys.insert(key);
    }
    for (const Pass& pass : passes) removeStaleClips(opt.out + pass.folder, keys);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("voicepack: %zu clips spoken with %s%s, %zu tones, in %.1f s\n", clips.size(),
                voice.c_str(), opt.fast ? " (and fast versions)" : "", std::strlen(kToneKeys),
                seconds);
    if (!repaired.empty()) {
        std::printf("voicepack: from repaired phonemes, as br4 lacks a diphone:");
        for (const std::string& k : repaired) std::printf(" %s", k.c_str());
        std::printf("\n");
    }
    for (const std::string& n : notes) std::printf("voicepack: %s\n", n.c_str());
    return 0;
}
