// intelligibility_render: says each item of a list the way the game says it
// and writes what reached the sound device as a 16 kHz mono 16-bit WAV, one
// file per item, for an outside listener to transcribe.
//
// Normally it runs on the headless platform: every block the program hands to the
// device is kept with the virtual time it played, and the item's sound is
// those blocks laid out on that time line. A voice that plays outside the
// program (Speech Dispatcher) is recorded where the player hears it: the
// monitor of the sound server's sink, through parec started for each item.
//
// Usage: intelligibility_render --headless -- ITEMS OUTDIR [--speed N]
//        intelligibility_render -- ITEMS OUTDIR --monitor SOURCE
// With --monitor the program plays on the real device (SDL), its own sound
// and the outside voice's reaching the same sink, and what the sink's monitor
// gives is the item; a D question, a refused digit and the elapsed time, which
// need scripted keys or a clock set back, are left out there.
// ITEMS: lines "id<TAB>action<TAB>argument" in UTF-8; an item whose WAV is
// already in OUTDIR is skipped, so a run can be resumed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/launch.h"
#include "console/window.h"
#include "game/sudica.h"
#include "game/sufala.h"
#include "game/sugera.h"
#include "game/sujoga.h"
#include "game/sumsg.h"
#include "game/suundocmd.h"
#include "game/suvars.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "sound/resample.h"
#include "sound/wav.h"
#include "speech/clips.h"
#include "speech/numbers.h"
#include "speech/speech.h"
#include "text/cp1252.h"

extern char** environ;

namespace {

const console::ProgramInfo kProgram{
    .name = "intelligibility_render",
    .portuguese = {.about = "Fala cada item da lista como o jogo e grava o som em WAV.",
                   .operands = "ITENS PASTA [--speed N] [--monitor FONTE]",
                   .operandsAbout = ""},
    .english = {.about = "Says each listed item as the game does and records it as WAV.",
                .operands = "ITEMS FOLDER [--speed N] [--monitor SOURCE]",
                .operandsAbout = ""},
};

constexpr int kOutRate = 16000;
// Waits for a key or a timer leave silence between blocks; the listener needs
// no more of it than a short pause.
constexpr uint64_t kLongestGapMs = 600;

// The board every composed phrase is said on: an easy puzzle of the game's
// tests with a few of the player's entries (lower case marks none here).
constexpr const char* kPuzzle =
    "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
constexpr const char* kSolution =
    "643972581891645237527831649784253916256198374319467852432786195968514723175329468";

void setUpBoard() {
    suvars::TBoard board{};
    for (int i = 0; i < 81; ++i) {
        const int value = kPuzzle[i] == '.' ? 0 : kPuzzle[i] - '0';
        board.cell[i % 9][i / 9] = static_cast<uint8_t>(value);
        board.clue[i % 9][i / 9] = value != 0;
    }
    // Two entries of the player's, both right.
    board.cell[0][0] = static_cast<uint8_t>(kSolution[0] - '0');
    board.cell[1][0] = static_cast<uint8_t>(kSolution[1] - '0');
    suvars::setBoard(board);
    suvars::setBoardColumn(0);
    suvars::setBoardRow(0);
    suvars::setGameOver(false);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int arg(const std::vector<std::string>& a, size_t i) {
    return i < a.size() ? std::atoi(a[i].c_str()) : 0;
}

// Keys the item's command reads, delivered when it waits for them, then one
// far ahead: the headless window closes once its script is used up.
void typeKeys(const std::string& keys) {
    std::vector<platform::ScriptEntry> entries;
    std::string error;
    if (platform::parseKeyScript(keys + "wait 100000000\nF12\n", entries, error))
        platform::headless::setScript(entries);
    else
        std::fprintf(stderr, "key script: %s\n", error.c_str());
}

// Played on a real device (recorded at the sound server): the headless
// platform's scripted keys and virtual clock are not there.
bool live = false;

// What comes before the item and is not part of it: the first H of a second one.
void prepare(const std::string& action) {
    if (action == "hint2") {
        setUpBoard();
        sudica::giveHint();
        speech::waitForSpeechEnd();
    }
}

// One item, said as the game says it. False for an action this tool lacks, or
// one it cannot perform on a real device.
bool perform(const std::string& action, const std::string& argument) {
    const std::string text = text::utf8ToCp1252(argument);
    const std::vector<std::string> a = words(argument);
    if (action == "text") {
        speech::speakText(text);
    } else if (action == "spell") {
        speech::spellText(text);
    } else if (action == "msg") {
        sumsg::showMessage(argument, -1);
    } else if (action == "cell") {
        setUpBoard();
        suvars::setBoardColumn(arg(a, 0));
        suvars::setBoardRow(arg(a, 1));
        sufala::speakCell(arg(a, 0), arg(a, 1));
    } else if (action == "enter") {  // column row digit: a digit typed into a cell
        setUpBoard();
        // A refused digit waits for a key after its answer, which only the
        // headless script can give.
        if (live && suvars::checkEntry(suvars::board(), arg(a, 0), arg(a, 1),
                                       static_cast<char>('0' + arg(a, 2)))
                            .outcome != suvars::EntryOutcome::stored)
            return false;
        suvars::setBoardColumn(arg(a, 0));
        suvars::setBoardRow(arg(a, 1));
        suundocmd::enterDigit(static_cast<char>('0' + arg(a, 2)));
    } else if (action == "hint") {
        setUpBoard();
        sudica::giveHint();
    } else if (action == "hint2") {  // after prepare's first H
        sudica::giveHint();
    } else if (action == "digit") {  // column row digit: D, then the digit
        if (live) return false;
        setUpBoard();
        suvars::setBoardColumn(arg(a, 0));
        suvars::setBoardRow(arg(a, 1));
        typeKeys(std::to_string(arg(a, 2)) + "\n");
        sudica::askDigitPlaces();
    } else if (action == "missing") {  // row|column|box column row
        setUpBoard();
        suvars::setBoardColumn(arg(a, 1));
        suvars::setBoardRow(arg(a, 2));
        if (a.at(0) == "row") sujoga::sayMissingInRow();
        if (a.at(0) == "column") sujoga::sayMissingInColumn();
        if (a.at(0) == "box") sujoga::sayMissingInBox();
    } else if (action == "candidates" || action == "position") {
        setUpBoard();
        suvars::setBoardColumn(arg(a, 0));
        suvars::setBoardRow(arg(a, 1));
        if (action == "candidates") sujoga::sayCandidates();
        if (action == "position") sujoga::sayCursorPosition();
    } else if (action == "elapsed") {  // seconds since the game began
        if (live) return false;
        const uint64_t since = static_cast<uint64_t>(arg(a, 0)) * 1000;
        if (platform::nowMs() < since)
            speech::pauseMs(static_cast<int>(since - platform::nowMs()) + 1);
        suvars::startClock(platform::nowMs() - since);
        sujoga::sayElapsedTime();
    } else if (action == "stats") {
        setUpBoard();
        sujoga::sayStatistics();
    } else if (action == "clock") {
        speech::speakTimeValue(arg(a, 0), arg(a, 1));
    } else if (action == "date") {
        speech::speakDateValue(arg(a, 0), arg(a, 1), arg(a, 2));
    } else if (action == "number") {
        speech::writeAndSpeakNumber(std::atoll(argument.c_str()));
    } else if (action == "generated") {  // level month day hour minute
        std::string name =
            sugera::generatedName(a.at(0)[0], arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4));
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);  // the chooser says no extension
        speech::speakText(name);
    } else {
        return false;
    }
    speech::waitForSpeechEnd();
    return true;
}

// The blocks of the item on one time line at 16 kHz.
std::vector<float> collectBlocks() {
    std::vector<float> out;
    const auto& blocks = platform::headless::playedBlocks();
    uint64_t lastEnd = 0;
    for (const auto& b : blocks) {
        if (lastEnd != 0 && b.startMs > lastEnd) {
            const uint64_t gap = std::min(b.startMs - lastEnd, kLongestGapMs);
            out.resize(out.size() + gap * kOutRate / 1000, 0.0f);
        }
        wav::Format f{};
        f.rate = b.format.rate;
        f.bits = b.format.bits;
        f.channels = b.format.channels;
        std::vector<float> mono;
        const size_t frameBytes = static_cast<size_t>(f.bits / 8 * f.channels);
        for (size_t at = 0; at + frameBytes <= b.data.size(); at += frameBytes) {
            float sum = 0;
            for (int c = 0; c < f.channels; ++c) {
                const uint8_t* p = b.data.data() + at + static_cast<size_t>(c * f.bits / 8);
                sum += f.bits == 8 ? (p[0] - 128) / 128.0f
                                   : static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
            }
            mono.push_back(sum / static_cast<float>(f.channels));
        }
        std::vector<float> at16 =
            f.rate == kOutRate ? mono : resample::convert(mono, f.rate, kOutRate);
        out.insert(out.end(), at16.begin(), at16.end());
        lastEnd = std::max(lastEnd, b.endMs);
    }
    return out;
}

// parec recording the sink's monitor into a raw file, for the voices that
// play outside the program.
struct Recorder {
    pid_t pid = -1;
    bool start(const std::string& source, const std::string& file) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string device = "--device=" + source;
        std::vector<std::string> argvText = {
            "parec",        device,  "--format=s16le",   "--rate=16000",
            "--channels=1", "--raw", "--latency-msec=20"};
        std::vector<char*> argvPtr;
        for (auto& s : argvText) argvPtr.push_back(s.data());
        argvPtr.push_back(nullptr);
        const int rc = posix_spawnp(&pid, "parec", &actions, nullptr, argvPtr.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid = -1;
        return pid > 0;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
};

std::vector<float> readRaw(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    char two[2];
    while (in.read(two, 2))
        out.push_back(static_cast<int16_t>(static_cast<uint8_t>(two[0]) |
                                           (static_cast<uint8_t>(two[1]) << 8)) /
                      32768.0f);
    return out;
}

// Leading and trailing stretches under -50 dBFS go, with 100 ms kept.
void trim(std::vector<float>& s) {
    const float floor = 0.00316f;
    size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) < floor) ++first;
    while (last > first && std::fabs(s[last - 1]) < floor) --last;
    const size_t keep = kOutRate / 10;
    first = first > keep ? first - keep : 0;
    last = std::min(s.size(), last + keep);
    s = std::vector<float>(s.begin() + static_cast<long>(first),
                           s.begin() + static_cast<long>(last));
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    std::vector<uint8_t> data;
    data.reserve(samples.size() * 2);
    for (float x : samples) {
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        data.push_back(static_cast<uint8_t>(v & 0xff));
        data.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    }
    wav::Format f{};
    f.rate = kOutRate;
    f.bits = 16;
    f.channels = 1;
    std::string error;
    return wav::writeFile(path, f, data, error);
}

}  // namespace

int main(int argc, char** argv) {
    console::LaunchOptions options = console::launch(argc, argv, kProgram);
    std::string items, outDir, monitor;
    int speed = 0;
    for (size_t i = 0; i < options.rest.size(); ++i) {
        const std::string& w = options.rest[i];
        if (w == "--speed" && i + 1 < options.rest.size())
            speed = std::atoi(options.rest[++i].c_str());
        else if (w == "--monitor" && i + 1 < options.rest.size())
            monitor = options.rest[++i];
        else if (items.empty())
            items = w;
        else
            outDir = w;
    }
    if (items.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: intelligibility_render --headless ITEMS OUTDIR\n");
        console::closeConsole(2);
    }
    std::filesystem::create_directories(outDir);
    live = !monitor.empty();
    speech::speechInit(speed, platform::dataRoot() + "/som/quadrim");
    console::openConsoleWindow();
    if (speed > 0) speech::setSpeed(speed);
    std::printf("engine active: %d\n", speech::speechSettings().engineActive ? 1 : 0);
    typeKeys("");
    std::ifstream in(items);
    int done = 0, failed = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) continue;
        const std::string id = line.substr(0, t1);
        const std::string action = line.substr(t1 + 1, t2 - t1 - 1);
        const std::string argument = line.substr(t2 + 1);
        const std::string out = outDir + "/" + id + ".wav";
        if (std::filesystem::exists(out)) continue;
        typeKeys("");  // a command may have taken the one far ahead
        prepare(action);
        Recorder recorder;
        const std::string raw = outDir + "/" + id + ".raw";
        if (!monitor.empty()) {
            recorder.start(monitor, raw);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        platform::headless::clearPlayedBlocks();
        const bool ok = perform(action, argument);
        std::vector<float> samples;
        if (!monitor.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            recorder.stop();
            samples = readRaw(raw);
            std::filesystem::remove(raw);
        } else {
            samples = collectBlocks();
        }
        trim(samples);
        if (!ok) {
            std::fprintf(stderr, "%s: no action %s\n", id.c_str(), action.c_str());
            ++failed;
            continue;
        }
        if (!writeWav(out, samples)) ++failed;
        ++done;
        speech::flushKeys();
    }
    std::printf("rendered %d, failed %d\n", done, failed);
    speech::speechDone();
    console::closeConsole(failed ? 1 : 0);
}
