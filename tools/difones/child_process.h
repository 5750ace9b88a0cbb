// Runs a helper program (mbrola, espeak-ng) as a child process with an argument
// vector, never through a shell, feeding its standard input and collecting its
// standard output and standard error.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
    int exitStatus = -1;  // exit code, or 128 + signal number
    std::string out;
    std::string err;
};

// False when the program could not be started or its pipes failed; `error`
// then says why. A program that starts and fails returns true with its status.
bool runChild(const std::vector<std::string>& argv, const std::string& input, ChildResult& result,
              std::string& error);
