// Start-up options every program of the family accepts:
//   --headless          run on the headless platform (virtual clock, no window or sound card)
//   --terminal          draw the console in the text terminal the program runs in
//   --keys FILE         the key script (headless)
//   --transcript FILE   write the transcript of what is said and shown
//   --help, --version   print the usage or the version on standard output and end
// "--" ends the options; what follows it is an argument even when it begins with "-".
#pragma once

#include <string>
#include <vector>

namespace console {

// One language's words of a program's usage.
struct UsageWords {
    const char* about;                    // what the program does, one line
    const char* operands = nullptr;       // its arguments in the usage line, as "[TEXTO]..."
    const char* operandsAbout = nullptr;  // one line on them
};

// What a program tells about itself in its usage and its messages. A program
// whose `operands` are null takes no arguments besides the options.
struct ProgramInfo {
    const char* name;  // the installed name, also the prefix of its messages
    UsageWords portuguese;
    UsageWords english;
};

struct LaunchOptions {
    bool headless = false;
    bool terminal = false;
    std::string keysFile;
    std::string transcriptFile;
    std::vector<std::string> rest;  // the arguments after the options
};

enum class LaunchRequest {
    run,      // options read; start the program
    help,     // --help
    version,  // --version
    refused,  // a bad option or argument; the reason is in `error`
};

// Reads the options; they may come between the arguments until "--" ends them.
LaunchRequest parseLaunchOptions(int argc, char** argv, const ProgramInfo& program,
                                 LaunchOptions& options, std::string& error);

std::string usageText(const ProgramInfo& program);
std::string versionText(const ProgramInfo& program);

// Parses the options and sets the platform up (back end, key script, transcript).
// --help and --version print to standard output and end with status 0; a bad
// option or file prints the reason to standard error and ends with status 2.
// Either way nothing is shown or played.
LaunchOptions launch(int argc, char** argv, const ProgramInfo& program);

}  // namespace console
