#include "tts/mbrola_pipe.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/pipe_process.h"

namespace tts {

namespace {

std::string program;
std::string voice;
bool open = false;
platform::PipedChild spare;  // started ahead, loading the voice

bool startSpare(std::string& error) {
    if (spare.pid > 0) return true;
    // "-" twice: phoneme lines from standard input, raw samples to standard output.
    return platform::startPiped({program, voice, "-", "-"}, spare, error);
}

// The phoneme name of an MBROLA line, or "" for comments and empty lines.
std::string nameOf(const std::string& line) {
    if (line.empty() || line[0] == ';' || line[0] == '#') return {};
    return line.substr(0, line.find_first_of(" \t"));
}

// Index of the line holding the second phoneme of the first pair first-second,
// counting from `from`; lines.size() when none.
size_t findPair(const std::vector<std::string>& lines, size_t from, const std::string& first,
                const std::string& second) {
    std::string previous = "_";
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string name = nameOf(lines[i]);
        if (name.empty()) continue;
        if (previous == first && name == second) return i;
        previous = name;
    }
    return lines.size();
}

// The pair in "Fatal error: Unknown recovery for a-E segment".
bool refusedPair(const std::string& errText, std::string& first, std::string& second) {
    const std::string lead = "recovery for ";
    const size_t at = errText.find(lead);
    if (at == std::string::npos) return false;
    const size_t start = at + lead.size();
    const size_t end = errText.find(' ', start);
    const std::string pair = errText.substr(start, end == std::string::npos ? end : end - start);
    const size_t dash = pair.find('-', 1);
    if (dash == std::string::npos) return false;
    first = pair.substr(0, dash);
    second = pair.substr(dash + 1);
    return !first.empty() && !second.empty();
}

}  // namespace

bool mbrolaOpen(const std::string& programName, const std::string& voicePath, std::string& error) {
    mbrolaClose();
    struct stat info {};
    if (stat(voicePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = voicePath + ": no MBROLA voice there";
        return false;
    }
    program = programName;
    voice = voicePath;
    open = true;
    // A short pause proves the program runs and the voice loads.
    size_t samples = 0;
    std::string refusal;
    const MbrolaOutcome outcome = mbrolaSynthesize(
        {"_ 20"}, [&](const int16_t*, size_t n) { return samples += n, true; }, refusal);
    if (outcome != MbrolaOutcome::Done || samples == 0) {
        error = programName + " with " + voicePath + " gives no sound" +
                (refusal.empty() ? "" : ": " + refusal);
        mbrolaClose();
        return false;
    }
    return true;
}

bool mbrolaIsOpen() {
    return open;
}

void mbrolaClose() {
    if (spare.pid > 0) platform::finishPiped(spare, true);
    open = false;
}

MbrolaOutcome mbrolaSynthesize(const std::vector<std::string>& lines, const SampleSink& sink,
                               std::string& refusal) {
    refusal.clear();
    if (!open) {
        refusal = "MBROLA is not started";
        return MbrolaOutcome::Refused;
    }
    MbrolaOutcome outcome = MbrolaOutcome::Done;
    size_t from = 0;
    while (from < lines.size()) {
        std::string input;
        for (size_t i = from; i < lines.size(); ++i)
            if (!lines[i].empty()) input += lines[i] + "\n";
        std::string error, errText;
        if (!startSpare(error)) {
            refusal = error;
            return MbrolaOutcome::Refused;
        }
        platform::PipedChild child = spare;
        spare = platform::PipedChild{};
        char odd = 0;
        bool haveOdd = false;
        std::vector<int16_t> block;
        const bool ended = platform::exchangePiped(
            child, input,
            [&](const char* bytes, size_t count) {
                block.clear();
                size_t i = 0;
                if (haveOdd && count > 0) {
                    const char pair[2] = {odd, bytes[0]};
                    int16_t s;
                    std::memcpy(&s, pair, 2);
                    block.push_back(s);
                    haveOdd = false;
                    i = 1;
                }
                for (; i + 1 < count; i += 2) {
                    int16_t s;
                    std::memcpy(&s, bytes + i, 2);
                    block.push_back(s);
                }
                if (i < count) odd = bytes[i], haveOdd = true;
                return block.empty() || sink(block.data(), block.size());
            },
            errText);
        const int status = platform::finishPiped(child, !ended);
        // The next utterance finds its process ready.
        startSpare(error);
        if (!ended) return MbrolaOutcome::Stopped;
        if (status == 0) break;
        outcome = MbrolaOutcome::Refused;
        refusal = errText.empty() ? "mbrola ended with status " + std::to_string(status) : errText;
        while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r'))
            refusal.pop_back();
        std::string first, second;
        if (!refusedPair(errText, first, second)) break;
        const size_t at = findPair(lines, from, first, second);
        if (at >= lines.size()) break;
        // Go on after the refused phoneme, from a pause.
        from = at + 1;
    }
    return outcome;
}

}  // namespace tts
