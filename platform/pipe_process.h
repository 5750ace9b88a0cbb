// A helper program run as a child with pipes on its standard input, output and
// error: started with an argument vector (never a shell), fed and drained
// together so neither side blocks on a full pipe.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PipedChild {
    int pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

// Starts argv[0] (looked up in PATH). False with `error` when it cannot start.
bool startPiped(const std::vector<std::string>& argv, PipedChild& child, std::string& error);

// Writes `input`, closes the child's input, and hands its output to `onOutput`
// as it comes, until the output ends (true) or `onOutput` returns false
// (false). Standard error is collected into `errText`.
bool exchangePiped(PipedChild& child, std::string_view input,
                   const std::function<bool(const char*, size_t)>& onOutput, std::string& errText);

enum class PipeTalk {
    Stopped,  // a callback returned false
    Quiet,    // nothing to read or write for `quietMs`
    Ended,    // the child's output ended
};

// Talks with a child kept running: writes `input` as the child reads it (what
// is written is taken off the front of `input`; the child's input stays open
// for more) and hands its output and its standard error to the two callbacks
// as they come. When the output ends, what the child still said on standard
// error has reached `onError` first. A negative `quietMs` waits without end;
// with a bound, a child that ends its output but keeps its standard error open
// is waited for no longer than a second.
PipeTalk talkPiped(PipedChild& child, std::string_view& input,
                   const std::function<bool(const char*, size_t)>& onOutput,
                   const std::function<bool(const char*, size_t)>& onError, int quietMs = -1);

// Hands over what the child's output already holds, without waiting for more.
// False when the output has ended or `onOutput` returned false.
bool drainPiped(PipedChild& child, const std::function<bool(const char*, size_t)>& onOutput);

// Ends the child (killing it first when `kill`), closes the pipes and returns
// its exit status, or 128 + the signal that ended it. With a `graceMs` of 0 or
// more, a child still running after that long is killed; `forced` (when given)
// then says so.
int finishPiped(PipedChild& child, bool kill, int graceMs = -1, bool* forced = nullptr);

// What a program run to its end said, and how it ended.
struct PipedRun {
    int exitStatus = -1;  // exit code, or 128 + the signal that ended it
    std::string out;      // its standard output
    std::string err;      // its standard error
};

// Runs argv[0] to its end: feeds it `input` and collects what it says. False
// with `error` when it cannot start or its pipes fail; a program that starts
// and then fails answers true with its status.
bool runPiped(const std::vector<std::string>& argv, std::string_view input, PipedRun& result,
              std::string& error);

}  // namespace platform
