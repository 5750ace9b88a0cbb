#include "tts/mbrola_pipe.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/pipe_process.h"

namespace tts {

namespace {

// The end marker's name; a number follows, new for every utterance, so a late
// word about an earlier marker is never taken for the current one.
constexpr std::string_view kMarkName = "KIRANOFIM";

std::string program;
std::string voice;
bool open = false;
platform::PipedChild running;  // speaks the utterances
platform::PipedChild spare;    // started ahead, loading the voice
unsigned long marks = 0;       // end markers sent so far
std::string errorText;         // the running process's standard error, up to a line's end
std::vector<int16_t> block;    // one read's samples
char oddByte = 0;              // a sample cut in two by a read
bool haveOddByte = false;
bool openingFirst = true;  // the opening lines go first
bool gaveUp = false;       // a process stopped answering: closed until opened again
std::function<bool()> interrupt;

// How long a process may stay silent in the middle of an utterance, or take
// to end once its output has, before it is taken for stalled; the wait goes in
// slices so a key is seen while it lasts.
constexpr int kStallMs = 1000;
constexpr int kSliceMs = 20;

int finishBounded(platform::PipedChild& child, bool kill, bool& forced) {
    return platform::finishPiped(child, kill, kStallMs, &forced);
}

bool startChild(platform::PipedChild& child, std::string& error) {
    if (child.pid > 0) return true;
    // -e: a phoneme or pair the voice lacks becomes silence and a warning on
    // standard error instead of the end of the process. "-" twice: phoneme lines
    // from standard input, raw samples to standard output.
    return platform::startPiped({program, "-e", voice, "-", "-"}, child, error);
}

// Ends the running process (killing it first when `kill`) and puts the spare
// in its place; a new spare starts loading. Returns the old one's exit status.
int replaceRunning(bool kill) {
    bool forced = false;
    const int status = running.pid > 0 ? finishBounded(running, kill, forced) : 0;
    if (forced) gaveUp = true;
    running = spare;
    spare = platform::PipedChild{};
    errorText.clear();
    haveOddByte = false;
    std::string error;
    startChild(running, error);  // when it fails, the next utterance says why
    startChild(spare, error);
    return status;
}

bool ensureRunning(std::string& error) {
    if (running.pid > 0 && running.out >= 0) return true;
    if (running.pid > 0) replaceRunning(false);  // it ended after its last utterance
    return startChild(running, error);
}

// Does a line of standard error name the marker `mark` (and not a longer one)?
bool namesMark(const std::string& line, const std::string& mark) {
    for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
        const size_t end = at + mark.size();
        if (end == line.size() || line[end] == ' ' || line[end] == '-') return true;
    }
    return false;
}

// Bytes of the output to samples for the sink, a sample cut by a read joined.
bool toSamples(const char* bytes, size_t count, const SampleSink& sink) {
    block.clear();
    if (haveOddByte && count > 0) {
        const char pair[2] = {oddByte, bytes[0]};
        int16_t s;
        std::memcpy(&s, pair, 2);
        block.push_back(s);
        haveOddByte = false;
        ++bytes, --count;
    }
    const size_t at = block.size();
    block.resize(at + count / 2);
    std::memcpy(block.data() + at, bytes, count / 2 * 2);
    if (count % 2 != 0) oddByte = bytes[count - 1], haveOddByte = true;
    return block.empty() || sink(block.data(), block.size());
}

// The duration in ms of a phoneme line, 0 for comments and flush lines.
int lineMs(const std::string& line) {
    if (line.empty() || line[0] == ';' || line[0] == '#') return 0;
    const size_t gap = line.find_first_of(" \t");
    return gap == std::string::npos ? 0 : std::atoi(line.c_str() + gap);
}

// Where the opening of an utterance ends: the lines that make MBROLA write its
// first block of samples (4096 bytes, 128 ms) and then wait for more. It
// speaks a phoneme once it has read the two after it, so the opening runs on
// four phonemes beyond 160 ms. lines.size() when the utterance is no longer.
size_t openingEnd(const std::vector<std::string>& lines, size_t from) {
    int ms = 0;
    int beyond = 0;
    for (size_t i = from; i < lines.size(); ++i) {
        const int lineDuration = lineMs(lines[i]);
        if (lineDuration > 0 && ms >= 160 && ++beyond > 4) return i;
        ms += lineDuration;
    }
    return lines.size();
}

// How long the opening may leave MBROLA silent before the rest follows anyway.
constexpr int kOpeningQuietMs = 5;

enum class Talk { Done, Stopped, Ended, Stalled };

// talkPiped in slices: Quiet only after kStallMs without a byte either way, and
// Stopped when the interrupt asks for it.
platform::PipeTalk boundedTalk(std::string_view& input,
                               const std::function<bool(const char*, size_t)>& onOutput,
                               const std::function<bool(const char*, size_t)>& onError,
                               bool& interrupted) {
    size_t heard = 0;
    const auto countOut = [&](const char* bytes, size_t count) {
        heard += count;
        return onOutput(bytes, count);
    };
    const auto countErr = [&](const char* bytes, size_t count) {
        heard += count;
        return onError(bytes, count);
    };
    int quiet = 0;
    for (;;) {
        const size_t before = heard + input.size();
        const platform::PipeTalk talk =
            platform::talkPiped(running, input, countOut, countErr, kSliceMs);
        if (talk != platform::PipeTalk::Quiet) return talk;
        if (interrupt && interrupt()) {
            interrupted = true;
            return platform::PipeTalk::Stopped;
        }
        quiet = heard + input.size() == before ? quiet + kSliceMs : kSliceMs;
        if (quiet >= kStallMs) return platform::PipeTalk::Quiet;
    }
}

// Sends the lines from `from` with their end marker to the running process and
// hands what it says to the sink until the marker is named. Complaints on
// standard error (other than markers) are added to `complaints`, one a line.
//
// The opening goes first, and the rest once the first samples are out: MBROLA
// then waits for the rest instead of synthesizing on, so this process gets the
// processor back at once to hand the first samples on, where on a busy machine
// it could otherwise wait for MBROLA to finish the whole utterance.
Talk speak(const std::vector<std::string>& lines, size_t from, const SampleSink& sink,
           std::string& complaints) {
    const size_t opening = openingFirst ? openingEnd(lines, from) : lines.size();
    std::string text;
    size_t openingBytes = 0;
    for (size_t i = from; i < lines.size(); ++i) {
        if (i == opening) openingBytes = text.size();
        if (!lines[i].empty()) text += lines[i] + "\n";
    }
    const std::string mark = std::string(kMarkName) + std::to_string(++marks);
    text += "#\n" + mark + " 0\n#\n";

    // Far more samples than the lines last is no utterance of theirs: a
    // process that writes without end is as stalled as a silent one.
    int ms = 0;
    for (size_t i = from; i < lines.size(); ++i) ms += lineMs(lines[i]);
    constexpr size_t kBytesPerMs = 32;  // 16 kHz, 16-bit
    const size_t mostBytes = (2 * static_cast<size_t>(ms) + 2000) * kBytesPerMs;
    size_t outBytes = 0;
    bool flooded = false;
    bool stopped = false;
    bool over = false;
    const auto onOutput = [&](const char* bytes, size_t count) {
        outBytes += count;
        if (outBytes > mostBytes) return flooded = true, false;
        if (!toSamples(bytes, count, sink)) stopped = true;
        return !stopped;
    };
    const auto onError = [&](const char* bytes, size_t count) {
        errorText.append(bytes, count);
        size_t end;
        while (!over && (end = errorText.find('\n')) != std::string::npos) {
            const std::string line = errorText.substr(0, end);
            errorText.erase(0, end + 1);
            if (namesMark(line, mark))
                over = true;
            else if (!line.empty() && line.find(kMarkName) == std::string::npos)
                complaints += line + "\n";
        }
        return !over;
    };
    std::string_view input = text;
    if (openingBytes > 0) {
        std::string_view head = input.substr(0, openingBytes);
        const auto untilFirstSamples = [&](const char* bytes, size_t count) {
            onOutput(bytes, count);
            return false;
        };
        const platform::PipeTalk talk =
            platform::talkPiped(running, head, untilFirstSamples, onError, kOpeningQuietMs);
        if (talk == platform::PipeTalk::Ended) {
            complaints += errorText;
            return Talk::Ended;
        }
        if (stopped) return Talk::Stopped;
        input.remove_prefix(openingBytes - head.size());
    }
    bool interrupted = false;
    const platform::PipeTalk talk = boundedTalk(input, onOutput, onError, interrupted);
    if (interrupted) return Talk::Stopped;
    if (talk == platform::PipeTalk::Quiet || flooded) return Talk::Stalled;
    if (talk == platform::PipeTalk::Ended) {
        complaints += errorText;
        return Talk::Ended;
    }
    // The marker is named: every sample of the utterance is in the pipe by now.
    if (!stopped) platform::drainPiped(running, onOutput);
    if (flooded) return Talk::Stalled;
    return stopped ? Talk::Stopped : Talk::Done;
}

// The index of the line mbrola could not read ("Fatal error in line:a 10 50"),
// counting from `from`; lines.size() when none is named.
size_t unreadLine(const std::string& complaints, const std::vector<std::string>& lines,
                  size_t from) {
    const std::string lead = "Fatal error in line:";
    const size_t at = complaints.find(lead);
    if (at == std::string::npos) return lines.size();
    const size_t start = at + lead.size();
    const std::string line = complaints.substr(start, complaints.find('\n', start) - start);
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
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
    gaveUp = false;
    if (!startChild(running, error)) return false;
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
    startChild(spare, error);  // loads while the first utterances are spoken
    error.clear();
    return true;
}

bool mbrolaGaveUp() {
    return gaveUp;
}

void mbrolaInterruptWith(std::function<bool()> wanted) {
    interrupt = std::move(wanted);
}

void mbrolaSendOpeningFirst(bool on) {
    openingFirst = on;
}

bool mbrolaIsOpen() {
    return open;
}

void mbrolaClose() {
    if (running.pid > 0) platform::finishPiped(running, true);
    if (spare.pid > 0) platform::finishPiped(spare, true);
    errorText.clear();
    haveOddByte = false;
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
    // A process that died without a word (killed from outside, say, while it
    // waited as the spare) is replaced and the utterance tried once more;
    // one that had already spoken is not, so nothing is heard twice.
    bool spoke = false, retried = false;
    const SampleSink counted = [&](const int16_t* samples, size_t count) {
        spoke = spoke || count > 0;
        return sink(samples, count);
    };
    for (;;) {
        std::string error;
        if (!ensureRunning(error) || gaveUp) {
            refusal = gaveUp ? program + " gives no answer" : error;
            if (gaveUp) mbrolaClose();
            return MbrolaOutcome::Refused;
        }
        std::string complaints;
        const Talk talk = speak(lines, from, counted, complaints);
        if (!complaints.empty()) {
            outcome = MbrolaOutcome::Refused;
            if (refusal.empty()) refusal = firstLine(complaints);
        }
        if (talk == Talk::Done) return outcome;
        if (talk == Talk::Stalled) {
            // Silent past the bound: killed with its spare, which is likely no better.
            mbrolaClose();
            gaveUp = true;
            if (refusal.empty()) refusal = program + " gives no answer";
            return MbrolaOutcome::Refused;
        }
        if (talk == Talk::Stopped) {
            // What it still had to say is not wanted: the spare takes over.
            replaceRunning(true);
            return MbrolaOutcome::Stopped;
        }
        // The process ended on a line it could not read: a fresh one goes on
        // with the lines after it.
        const int status = replaceRunning(false);
        if (gaveUp) {
            // It closed its output and would not end: the engine is given up.
            mbrolaClose();
            gaveUp = true;
            if (refusal.empty()) refusal = program + " gives no answer";
            return MbrolaOutcome::Refused;
        }
        const size_t at = unreadLine(complaints, lines, from);
        if (at >= lines.size() && !spoke && !retried && complaints.empty()) {
            retried = true;
            continue;
        }
        outcome = MbrolaOutcome::Refused;
        if (refusal.empty()) refusal = "mbrola ended with status " + std::to_string(status);
        if (at >= lines.size()) return outcome;
        from = at + 1;
    }
}

}  // namespace tts
