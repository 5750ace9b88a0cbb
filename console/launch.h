// Start-up options every program of the family accepts:
//   --headless          run on the headless platform (virtual clock, no window or sound card)
//   --keys FILE         the key script (headless)
//   --transcript FILE   write the transcript of what is said and shown
#pragma once

#include <string>
#include <vector>

namespace console {

struct LaunchOptions {
    bool headless = false;
    std::string keysFile;
    std::string transcriptFile;
    std::vector<std::string> rest;  // arguments that are not launch options
};

bool parseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error);

// Parses the options and sets the platform up (back end, key script, transcript).
// On a bad option or file, prints the reason to standard error and ends with status 2.
LaunchOptions launch(int argc, char** argv);

}  // namespace console
