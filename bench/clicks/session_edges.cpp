// session_edges: a whole game of Quadrim played by a key script on SDL's disk
// audio driver, and the edges of what reached the device: for every piece of
// sound that starts or ends on silence, its first and last millisecond against
// its own peak, and for every key that cut sound, how long the sound took to
// reach silence.
//
//   session_edges [--speed N] [--raw FILE] [--list N]
//   session_edges --analyse FILE [--list N]   (a recording kept with --raw)
//
// Needs no sound card or display (SDL's disk and dummy drivers); it runs in
// real time, about a minute. The game's settings, work file and recording live
// in a scratch folder that is removed at the end.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/clicks/edge_analysis.h"
#include "bench/common/sdl_idle_wait.h"
#include "bench/common/sdl_key_press.h"
#include "console/window.h"
#include "game/suconfig.h"
#include "game/sucores.h"
#include "game/sufala.h"
#include "game/sujoga.h"
#include "game/suvars.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "platform/transcript.h"

namespace {

using namespace std::chrono_literals;

// One step of the session: a key pressed once the program has been silent a
// while (`cutAfterMs` < 0), or that long after a sound has begun, to cut it.
struct Step {
    const char* key;  // SDL's key name
    int cutAfterMs = -1;
};

// Start-up to an easy game (no instructions, a new game, level F, the
// chooser's entries and a freshly made puzzle), moves, entries, the assistance commands, cuts at
// several depths into speech, and the way out.
const Step kSession[] = {
    {"n", 900},                            // the instructions question, answered while it is said
    {"n"},                                 // no saved game to continue
    {"f"},         {"Down"},               // "Novo jogo gerado", said by the unit voice
    {"Down", 200}, {"Up"},    {"Return"},  // a fresh puzzle, its name said by the unit voice
    {"Right"},     {"Right"}, {"Down", 120}, {"Right", 60}, {"Right", 300}, {"Left"},
    {"5"},         {"9"},     {"i"},         {"l", 400},    {"c"},          {"g", 700},
    {"f"},         {"e"},     {"t"},         {"h", 250},    {"h"},          {"w"},
    {"Up", 30},    {"Up"},    {"F8"},        {"Escape"},    {"s"},
};

constexpr auto kIdle = 800ms;  // this long without sound: the program waits for a key
constexpr double kAudibleDbfs = -40.0;
constexpr auto kGiveUp = 20s;  // a step that never sees its condition goes on anyway

struct Run {
    std::string dir, recording;
    int speed = 3;
    size_t listed = 12;
    std::string rawCopy;
    std::string analyseOnly;  // a recording kept with --raw, measured again
    std::thread presser;
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::vector<uint64_t> cutFrames;
    int cutsSeen = 0;
    std::atomic<int> rate{0};  // the device's, read while it is open
};

Run& run() {
    static Run r;
    return r;
}

void waitForSound() {
    platform::sdlAudioProbeArm();
    const auto start = std::chrono::steady_clock::now();
    while (platform::sdlAudioProbeFirstSampleUs() == 0 && !run().finished &&
           std::chrono::steady_clock::now() - start < kGiveUp)
        std::this_thread::sleep_for(2ms);
}

void playSession() {
    Run& r = run();
    for (int i = 0; i < 1000 && platform::sdlAudioFigures().rate == 0; ++i)
        std::this_thread::sleep_for(10ms);
    r.rate = platform::sdlAudioFigures().rate;
    for (const Step& step : kSession) {
        if (r.finished) return;
        if (step.cutAfterMs < 0) {
            bench::waitForIdle(kIdle, kGiveUp, run().finished);
            bench::pressSdlKey(step.key);
            continue;
        }
        waitForSound();
        std::this_thread::sleep_for(std::chrono::milliseconds(step.cutAfterMs));
        uint64_t seen = platform::sdlAudioFigures().resetFrame;
        bench::pressSdlKey(step.key);
        // Every stop within a second of the key: the key's own, and any that
        // follows at once (a command that stops what its answer began).
        for (int i = 0; i < 1000; ++i) {
            const uint64_t now = platform::sdlAudioFigures().resetFrame;
            if (now != seen) {
                std::lock_guard<std::mutex> guard(r.lock);
                r.cutFrames.push_back(now);
                seen = now;
            }
            std::this_thread::sleep_for(1ms);
        }
        std::lock_guard<std::mutex> guard(r.lock);
        ++r.cutsSeen;
    }
    // A game that is still going after the last key is closed as the window's
    // close button would.
    bench::waitForIdle(kIdle, kGiveUp, run().finished);
    if (!r.finished) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

std::vector<int16_t> recorded(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The figures of a recording at `deviceRate` with the frames at which stops
// dropped sound. 0 when both figures could be measured.
int analyse(const std::vector<int16_t>& samples, int deviceRate, std::vector<uint64_t> cutFrames,
            size_t listed) {
    std::sort(cutFrames.begin(), cutFrames.end());
    cutFrames.erase(std::unique(cutFrames.begin(), cutFrames.end()), cutFrames.end());
    std::vector<edges::Piece> found = edges::findPieces(samples, deviceRate), pieces;
    // Pieces that never reach an audible level (a lone step of 8-bit hiss) are left out.
    for (const edges::Piece& p : found)
        if (edges::dbfs(p.peak) >= kAudibleDbfs) pieces.push_back(p);
    // The end of a piece that a stop cut is measured by its fade, not as an edge.
    auto cutInside = [&](const edges::Piece& p) {
        const size_t slack = size_t(deviceRate / 100);
        for (uint64_t f : cutFrames)
            if (f >= p.begin && f <= p.end + slack) return true;
        return false;
    };
    struct Edge {
        double db;
        size_t at;
        const char* which;
        int peak;
    };
    std::vector<Edge> all;
    for (const edges::Piece& p : pieces) {
        all.push_back({p.startDb(), p.begin, "start", p.peak});
        if (!cutInside(p)) all.push_back({p.endDb(), p.end, "end", p.peak});
    }
    std::sort(all.begin(), all.end(), [](const Edge& a, const Edge& b) { return a.db > b.db; });
    std::printf(
        "pieces: %zu audible (%zu quieter left out), edges measured: %zu (ends cut by a "
        "stop left out)\n",
        pieces.size(), found.size() - pieces.size(), all.size());
    for (size_t k = 0; k < std::min(listed, all.size()); ++k)
        std::printf("  %7.3f s  %-5s  %6.1f dB   (piece peak %6.1f dBFS)\n",
                    double(all[k].at) / deviceRate, all[k].which, all[k].db,
                    edges::dbfs(all[k].peak));
    double shortest = 1e9;
    int fades = 0;
    for (uint64_t f : cutFrames) {
        const double ms = edges::cutFadeMs(samples, deviceRate, size_t(f));
        std::printf("  cut at %7.3f s: %s\n", double(f) / deviceRate,
                    ms < 0 ? "silent already" : (std::to_string(ms) + " ms of fade").c_str());
        if (ms >= 0) {
            shortest = std::min(shortest, ms);
            ++fades;
        }
    }
    std::printf("worst edge: %.1f dB\n", all.empty() ? -120.0 : all.front().db);
    if (fades > 0)
        std::printf("shortest cut fade: %.1f ms\n", shortest);
    else
        std::printf("shortest cut fade: none measured\n");
    std::fflush(stdout);
    return all.empty() || fades == 0 ? 1 : 0;
}

// The program's end: the device is closed (its recording complete); measure.
[[noreturn]] void finish(int status) {
    Run& r = run();
    r.finished = true;
    if (r.presser.joinable()) r.presser.join();
    const std::vector<int16_t> samples = recorded(r.recording);
    const int deviceRate = r.rate.load() > 0 ? r.rate.load() : 48000;
    if (!r.rawCopy.empty()) {
        std::filesystem::copy_file(r.recording, r.rawCopy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream cuts(r.rawCopy + ".cuts");
        cuts << deviceRate << "\n";
        for (uint64_t f : r.cutFrames) cuts << f << "\n";
    }
    std::error_code ignored;
    std::filesystem::remove_all(r.dir, ignored);
    std::printf(
        "session: exit status %d, %.1f s at %d Hz, %d cut keys, %zu stops that dropped "
        "sound\n",
        status, double(samples.size()) / deviceRate, deviceRate, r.cutsSeen, r.cutFrames.size());
    std::_Exit(analyse(samples, deviceRate, r.cutFrames, r.listed));
}

bool parseArgs(int argc, char** argv) {
    Run& r = run();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--speed" && i + 1 < argc)
            r.speed = std::atoi(argv[++i]);
        else if (a == "--raw" && i + 1 < argc)
            r.rawCopy = argv[++i];
        else if (a == "--analyse" && i + 1 < argc)
            r.analyseOnly = argv[++i];
        else if (a == "--list" && i + 1 < argc)
            r.listed = size_t(std::atoi(argv[++i]));
        else
            return false;
    }
    return r.speed >= 1 && r.speed <= 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (!parseArgs(argc, argv)) {
        std::fprintf(
            stderr,
            "usage: session_edges [--speed 1-5] [--raw FILE] [--analyse FILE] [--list N]\n");
        return 2;
    }
    Run& r = run();
    if (!r.analyseOnly.empty()) {
        std::ifstream cuts(r.analyseOnly + ".cuts");
        int rate = 0;
        std::vector<uint64_t> frames;
        cuts >> rate;
        for (uint64_t f; cuts >> f;) frames.push_back(f);
        return analyse(recorded(r.analyseOnly), rate > 0 ? rate : 48000, frames, r.listed);
    }
    char pattern[] = "/tmp/session-edges-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    r.dir = pattern;
    r.recording = r.dir + "/device.raw";
    std::filesystem::create_directories(r.dir + "/config/Kirano");
    std::ofstream(r.dir + "/config/Kirano/Kirano.ini", std::ios::binary)
        << "[QUADRIM]\r\nARQTRAB=" << r.dir
        << "/quadrim.tmp\r\n[TRADUTOR]\r\nVELOCIDADE=" << r.speed << "\r\n";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", r.recording.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (r.dir + "/config").c_str(), 1);
    platform::useBackend(platform::sdlBackend());
    // The session is measured as one recording: a device closed for a
    // silence would begin the driver's file anew when it opened again.
    platform::sdlAudioStayOpen(true);
    // What was said when, beside the recording (--raw FILE keeps FILE.transcript).
    if (!r.rawCopy.empty()) platform::transcriptOpen(r.rawCopy + ".transcript");
    console::setProgramExit(finish);
    r.presser = std::thread(playSession);
    console::setWindowTitle("Quadrim");
    sucores::applyRememberedContrast();
    if (suconfig::startUp() && sufala::loadWithNotes(suvars::workFileName())) sujoga::playLoop();
    suconfig::endGame();
    console::closeConsole(0);
}
