// voicepack: speaks the clip tables and writes the clip folders, every clip
// 16-bit mono at 22050 Hz. The letters folder gets the characters (espeak-ng's
// mb-br4, the unit voice's speaker), the number words, date, time and
// announcements (RHVoice's Letícia), the telephone tones dtmf_*.wav; the game's
// sound folder gets its recorded messages (Letícia). Each folder also gets
// faster versions of its clips in rapido/.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "sound/resample.h"
#include "sound/wav.h"
#include "tools/voicepack/cliptable.h"
#include "tools/voicepack/dsp.h"
#include "tools/voicepack/natural.h"
#include "tools/voicepack/synth.h"

using namespace voicepack;

namespace {

constexpr size_t kBytesPerSample = 2;
// Number-word clips are joined into a buffer as long as 30000 samples at
// 11025 Hz; no clip of the letters folder may be longer.
constexpr size_t kMaxLetterClipBytes = size_t{30000} * kPackRate / 11025 * kBytesPerSample;
// A message clip is played in blocks and may be long (an instruction page), but
// a text that runs past two minutes is a mistake in the table.
constexpr size_t kMaxMessageClipBytes = size_t(kPackRate) * 120 * kBytesPerSample;
// Anything shorter after trimming is a voice that failed, not a word.
constexpr size_t kMinClipBytes = kPackRate * 40 / 1000 * kBytesPerSample;
constexpr int kToneMs = 150;
constexpr const char kToneKeys[] = "0123456789#X";

// The two speakers, chosen by measuring them side by side on the digits.
// mb-br4 speaks the characters above espeak-ng's default pitch (about 160 Hz on
// a lone word), at the 220 Hz of the unit voice that plays the letter clips
// inside its words; Letícia speaks a tenth below her own pitch (about 180 Hz),
// near 170 Hz, so a clue's number word and an entry's digit differ by speaker,
// by a third in pitch and by their length (Letícia's are twice as long).
constexpr int kBr4Pitch = 75;
constexpr NaturalProsody kLeticia{1.0, -0.2};
// Letícia's rapido/ versions, as a share of her own rate. The fastest speed
// plays them, and should reach 10 syllables a second: her messages run at about
// 5, her lone number words, with their long endings, at under 4.
constexpr double kLeticiaFastMessages = 2.1;
constexpr double kLeticiaFastWords = 2.9;
// Both voices at the same speech level, with room left above the peaks.
constexpr double kLevelDb = kSpeechLevelDb;
constexpr float kPeakLimit = 0.94f;

struct Options {
    std::string table, out;             // letters folder
    std::string messages, messagesOut;  // the game's sound folder
    std::string voice = "auto";
    int rate = 175;
    int fastRate = 300;
    bool fast = true;
    int jobs = 0;  // 0: one per core
};

void usage() {
    std::fprintf(stderr,
                 "usage: voicepack --table FILE --out FOLDER [--messages FILE --messages-out "
                 "FOLDER]\n"
                 "                 [--voice auto|NAME] [--rate WPM] [--fast-rate WPM] "
                 "[--no-fast]\n"
                 "                 [--jobs N]\n");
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
        } else if (a == "--messages" && hasValue) {
            o.messages = argv[++i];
        } else if (a == "--messages-out" && hasValue) {
            o.messagesOut = argv[++i];
        } else if (a == "--voice" && hasValue) {
            o.voice = argv[++i];
        } else if (a == "--rate" && hasValue) {
            if (!parseInt(argv[++i], o.rate)) return false;
        } else if (a == "--fast-rate" && hasValue) {
            if (!parseInt(argv[++i], o.fastRate)) return false;
        } else if (a == "--jobs" && hasValue) {
            if (!parseInt(argv[++i], o.jobs) || o.jobs < 1 || o.jobs > 64) return false;
        } else {
            return false;
        }
    }
    auto rateOk = [](int wpm) { return wpm >= 80 && wpm <= 450; };  // espeak-ng's range
    return !o.table.empty() && !o.out.empty() && !o.voice.empty() &&
           o.messages.empty() == o.messagesOut.empty() && rateOk(o.rate) && rateOk(o.fastRate);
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

// Clips this tool once wrote and the tables no longer have: character and
// announcement clips ("_"), tones ("dtmf_") and messages ("SU"); other files
// (the gong, a user's notes) stay.
void removeStaleClips(const std::string& folder, const std::set<std::string>& keep) {
    auto names = platform::listFolder(folder);
    if (!names) return;
    std::vector<std::string> stale;
    for (const std::string& name : *names) {
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".wav") != 0) continue;
        if (name[0] != '_' && name.rfind("dtmf_", 0) != 0 && name.rfind("SU", 0) != 0) continue;
        if (!keep.count(name.substr(0, name.size() - 4))) stale.push_back(name);
    }
    for (const std::string& name : stale) std::remove((folder + "/" + name).c_str());
}

// Synthesized speech to clip samples: trim, resample, level, edges, 16 bits.
std::vector<uint8_t> toClip(const Audio& audio) {
    std::vector<float> s = trimSilence(audio.samples, audio.rate);
    s = resample::convert(s, audio.rate, kPackRate);
    normalizeLevel(s, kPackRate, kLevelDb, kPeakLimit);
    fadeEdges(s, kPackRate, 6, 8);
    return toSigned16(s);
}

bool usableClip(const std::string& text, const Audio& audio, std::vector<uint8_t>& clip,
                std::string& why) {
    clip = toClip(audio);
    if (clip.size() < kMinClipBytes) {
        why = "\"" + text + "\": the voice gave " + std::to_string(clip.size() / kBytesPerSample) +
              " samples";
        return false;
    }
    return true;
}

// One attempt with the espeak-ng voice selected now. A clip with a diphone that
// MBROLA had to leave out counts as failed, as does one without sound.
bool speakOnce(const std::string& text, std::vector<uint8_t>& clip, std::string& why) {
    Audio audio;
    if (!synthSpeak(text, audio, why)) return false;
    if (hasMissingDiphones(audio.diagnostics)) {
        why = "\"" + text + "\": " + audio.diagnostics;
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return false;
    }
    return usableClip(text, audio, clip, why);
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

// Says a clip with Letícia; `fast` for the rapido/ version, `normalBytes` the
// length of the clip at her own rate (0: not known).
bool speakNatural(const std::string& text, bool fast, double fastFactor, size_t normalBytes,
                  std::vector<uint8_t>& clip, std::string& why) {
    NaturalProsody prosody = kLeticia;
    if (fast) prosody.rate *= fastFactor;
    Audio audio;
    if (!naturalSpeak(text, prosody, audio, why) || !usableClip(text, audio, clip, why))
        return false;
    // The voice stops speeding up at about twice its rate: the rest of the way
    // is a time-scale change of her own samples, which keeps her pitch.
    const double wanted = double(normalBytes) / fastFactor;
    if (fast && normalBytes > 0 && double(clip.size()) > wanted * 1.03) {
        audio.samples = timeCompress(trimSilence(audio.samples, audio.rate), audio.rate,
                                     double(clip.size()) / wanted);
        return usableClip(text, audio, clip, why);
    }
    return true;
}

bool writeClip(const std::string& folder, const std::string& key,
               const std::vector<uint8_t>& samples, std::string& error) {
    return wav::writeFile(folder + "/" + key + ".wav", {kPackRate, 16, 1}, samples, error);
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

// One table and the folder its clips go to.
struct Folder {
    std::string table, out;
    size_t maxClipBytes = 0;
    bool tones = false;
    double naturalFast = kLeticiaFastMessages;  // Letícia's rapido/ rate
    std::vector<ClipEntry> clips;
    std::set<std::string> keys;  // written, for the stale-clip sweep
};

// Where a clip stands in a one-process run: folder, pass (normal, fast), line
// of the table. Notes and errors are put back in that order.
using Place = uint64_t;
Place placeOf(size_t folder, bool isFast, size_t index) {
    return (Place(folder) * 2 + (isFast ? 1 : 0)) << 32 | Place(index);
}

// One worker's part: its clips of every table (see speakFolder).
struct Run {
    const Options& opt;
    std::string voice, fallback;
    size_t worker = 0, jobs = 1;
    std::set<std::string> repaired;
    std::vector<std::pair<Place, std::string>> notes;
    size_t spoken = 0;
    Place errorAt = 0;
};

// Speaks one folder's table at one rate into `folder`; the clips at the normal
// rate are kept in `normal` for fast versions that fail.
bool speakFolder(Run& run, size_t folderIndex, Folder& f, bool isFast, const std::string& folder,
                 std::map<std::string, std::vector<uint8_t>>& normal, std::string& error) {
    // espeak-ng's output depends on everything it said before in the process,
    // so its clips stay together in the first worker, in table order; RHVoice's
    // do not, and are dealt out to the others. A clip keeps its worker in both
    // passes, where the fast pass may fall back on the normal clip.
    size_t natural = 0;
    for (size_t index = 0; index < f.clips.size(); ++index) {
        const ClipEntry& c = f.clips[index];
        const size_t worker = run.jobs == 1                   ? 0
                              : c.speaker != Speaker::Leticia ? 0
                                                              : 1 + natural++ % (run.jobs - 1);
        if (worker != run.worker) continue;
        const Place place = placeOf(folderIndex, isFast, index);
        run.errorAt = place;
        const std::string where = f.table + ":" + std::to_string(c.line) + ": clip " + c.key;
        std::vector<uint8_t> samples;
        std::string why;
        bool ok;
        Said said = Said::Plain;
        if (c.speaker == Speaker::Leticia)
            ok = speakNatural(c.text, isFast, f.naturalFast, isFast ? normal[c.key].size() : 0,
                              samples, why);
        else
            ok = speakClip(c.text, run.voice, isFast ? "" : run.fallback, samples, said, why);
        if (!ok && isFast) {
            // A fast version is only a nicety: when the voice cannot say the
            // text faster, the clip at the normal rate stands in.
            samples = normal[c.key];
            run.notes.emplace_back(place, c.key + " has no fast version (" + why + ")");
        } else if (!ok) {
            error = where + ": " + why;
            return false;
        } else if (said == Said::Fallback) {
            run.notes.emplace_back(place, c.key + " said with " + run.fallback + " (" + why + ")");
        }
        if (said == Said::Repaired) run.repaired.insert(c.key);
        if (samples.size() > f.maxClipBytes) {
            error = where + " lasts " + std::to_string(samples.size() / kBytesPerSample) +
                    " samples, more than " + std::to_string(f.maxClipBytes / kBytesPerSample) +
                    ": shorten the text";
            return false;
        }
        if (!writeClip(folder, c.key, samples, error)) return false;
        if (!isFast && run.opt.fast) normal[c.key] = std::move(samples);
        f.keys.insert(c.key);
        ++run.spoken;
    }
    return true;
}

// A worker's own engines speak its part of every folder, both passes.
bool speakShare(Run& run, std::vector<Folder>& folders, bool needsNatural, std::string& error) {
    const Options& opt = run.opt;
    if (!synthOpen(error) || !synthSetRate(opt.rate, error) || !synthSetPitch(kBr4Pitch, error) ||
        !chooseVoice(opt.voice, error) || (needsNatural && !naturalOpen(error))) {
        run.errorAt = 0;
        synthClose();
        naturalClose();
        return false;
    }
    run.voice = synthVoice();
    run.fallback = run.voice == "pt-br" ? "" : "pt-br";
    bool ok = true;
    for (size_t i = 0; ok && i < folders.size(); ++i) {
        Folder& f = folders[i];
        std::map<std::string, std::vector<uint8_t>> normal;
        ok = synthSetRate(opt.rate, error) && speakFolder(run, i, f, false, f.out, normal, error);
        if (ok && opt.fast)
            ok = synthSetRate(opt.fastRate, error) &&
                 speakFolder(run, i, f, true, f.out + "/rapido", normal, error);
    }
    synthClose();
    naturalClose();
    return ok;
}

// A worker's report to the parent: records of a letter and escaped fields.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string report(const Run& run, const std::vector<Folder>& folders, bool ok,
                   const std::string& error) {
    std::string out = "V " + escaped(run.voice) + "\nF " + escaped(run.fallback) + "\nS " +
                      std::to_string(run.spoken) + "\n";
    for (const std::string& k : run.repaired) out += "R " + escaped(k) + "\n";
    for (const auto& n : run.notes)
        out += "N " + std::to_string(n.first) + " " + escaped(n.second) + "\n";
    for (size_t i = 0; i < folders.size(); ++i)
        for (const std::string& k : folders[i].keys)
            out += "K " + std::to_string(i) + " " + escaped(k) + "\n";
    if (!ok) out += "E " + std::to_string(run.errorAt) + " " + escaped(error) + "\n";
    return out;
}

// Folds a worker's report into the whole run; the earliest error wins.
void merge(const std::string& text, Run& run, std::vector<Folder>& folders, bool& failed,
           Place& errorAt, std::string& error) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 2) continue;
        const std::string rest = line.substr(2);
        const size_t space = rest.find(' ');
        const std::string field =
            space == std::string::npos ? "" : unescaped(rest.substr(space + 1));
        switch (line[0]) {
            case 'V':
                run.voice = unescaped(rest);
                break;
            case 'F':
                run.fallback = unescaped(rest);
                break;
            case 'S':
                run.spoken += std::stoul(rest);
                break;
            case 'R':
                run.repaired.insert(unescaped(rest));
                break;
            case 'N':
                run.notes.emplace_back(std::stoull(rest), field);
                break;
            case 'K':
                folders.at(std::stoul(rest)).keys.insert(field);
                break;
            case 'E': {
                const Place place = std::stoull(rest);
                if (!failed || place < errorAt) error = field, errorAt = place;
                failed = true;
                break;
            }
            default:
                break;
        }
    }
}

// Each engine is a process of its own (neither voice library is known to be
// safe across threads); every clip goes to the same file whichever worker says
// it, so the bytes do not depend on the number of workers.
bool speakInWorkers(Run& whole, std::vector<Folder>& folders, bool needsNatural, int jobs,
                    std::string& error) {
    bool failed = false;
    Place errorAt = 0;
    if (jobs == 1) {
        Run run{whole.opt, "", "", 0, 1, {}, {}, 0, 0};
        std::string why;
        const bool ok = speakShare(run, folders, needsNatural, why);
        merge(report(run, folders, ok, why), whole, folders, failed, errorAt, error);
    } else {
        std::fflush(nullptr);
        std::vector<std::pair<pid_t, int>> workers;
        for (int w = 0; w < jobs; ++w) {
            int ends[2];
            if (pipe2(ends, O_CLOEXEC) != 0) {
                failed = true;
                error = std::string("pipe: ") + std::strerror(errno);
                break;
            }
            const pid_t pid = fork();
            if (pid == 0) {
                close(ends[0]);
                Run run{whole.opt, "", "", size_t(w), size_t(jobs), {}, {}, 0, 0};
                std::string why;
                const bool ok = speakShare(run, folders, needsNatural, why);
                const std::string out = report(run, folders, ok, why);
                for (size_t done = 0; done < out.size();) {
                    const ssize_t n = write(ends[1], out.data() + done, out.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) _exit(1);
                    done += size_t(n);
                }
                _exit(ok ? 0 : 1);
            }
            close(ends[1]);
            if (pid < 0) {
                close(ends[0]);
                failed = true;
                error = std::string("fork: ") + std::strerror(errno);
                break;
            }
            workers.emplace_back(pid, ends[0]);
        }
        // A worker that fills its pipe waits for this loop only; no worker waits for another.
        for (const auto& [pid, fd] : workers) {
            std::string text;
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                text.append(buffer, size_t(n));
            }
            close(fd);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            merge(text, whole, folders, failed, errorAt, error);
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) &&
                text.find("\nE ") == std::string::npos) {
                if (!failed) error = "a worker ended without its report";
                failed = true;
            }
        }
    }
    std::stable_sort(whole.notes.begin(), whole.notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return !failed;
}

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
    std::vector<Folder> folders;
    folders.push_back({opt.table, opt.out, kMaxLetterClipBytes, true, kLeticiaFastWords, {}, {}});
    if (!opt.messages.empty())
        folders.push_back({opt.messages,
                           opt.messagesOut,
                           kMaxMessageClipBytes,
                           false,
                           kLeticiaFastMessages,
                           {},
                           {}});
    bool needsNatural = false;
    for (Folder& f : folders) {
        if (!loadClipTable(f.table, f.clips, error) || !makeFolders(f.out, error) ||
            (opt.fast && !makeFolders(f.out + "/rapido", error))) {
            std::fprintf(stderr, "voicepack: %s\n", error.c_str());
            return 1;
        }
        for (const ClipEntry& c : f.clips) needsNatural |= c.speaker == Speaker::Leticia;
    }
    const int jobs =
        opt.jobs > 0 ? opt.jobs : int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    Run run{opt, "", "", 0, 1, {}, {}, 0, 0};
    if (!speakInWorkers(run, folders, needsNatural, jobs, error)) {
        std::fprintf(stderr, "voicepack: %s\n", error.c_str());
        return 1;
    }

    // Tones stay the same in rapido/: the fast player would otherwise chop them.
    // They are written last, so the build can take the star's tone as the sign
    // that every clip is there.
    const std::vector<std::string> subfolders =
        opt.fast ? std::vector<std::string>{"", "/rapido"} : std::vector<std::string>{""};
    for (Folder& f : folders) {
        if (!f.tones) continue;
        for (const char* k = kToneKeys; *k; ++k) {
            const std::string key = std::string("dtmf_") + *k;
            const std::vector<uint8_t> tone = toSigned16(dtmfTone(*k, kPackRate, kToneMs));
            for (const std::string& sub : subfolders)
                if (!writeClip(f.out + sub, key, tone, error)) {
                    std::fprintf(stderr, "voicepack: %s\n", error.c_str());
                    return 1;
                }
            f.keys.insert(key);
        }
    }
    for (const Folder& f : folders)
        for (const std::string& sub : subfolders) removeStaleClips(f.out + sub, f.keys);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("voicepack: %zu clips spoken with %s%s%s, %zu tones, in %.1f s\n", run.spoken,
                run.voice.c_str(), needsNatural ? " and RHVoice " : "",
                needsNatural ? kNaturalVoice : "", std::strlen(kToneKeys), seconds);
    if (!run.repaired.empty()) {
        std::printf("voicepack: from repaired phonemes, as br4 lacks a diphone:");
        for (const std::string& k : run.repaired) std::printf(" %s", k.c_str());
        std::printf("\n");
    }
    for (const auto& n : run.notes) std::printf("voicepack: %s\n", n.second.c_str());
    return 0;
}
