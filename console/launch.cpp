#include "console/launch.h"

#include <cstdio>
#include <cstdlib>

#include "console/quit_signal.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/platform.h"
#include "platform/transcript.h"

namespace console {

bool parseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = arg + " needs a file name";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--headless")
            options.headless = true;
        else if (arg == "--keys") {
            if (!value(options.keysFile)) return false;
        } else if (arg == "--transcript") {
            if (!value(options.transcriptFile)) return false;
        } else {
            options.rest.push_back(arg);
        }
    }
    if (!options.keysFile.empty() && !options.headless) {
        error = "--keys needs --headless";
        return false;
    }
    return true;
}

LaunchOptions launch(int argc, char** argv) {
    LaunchOptions options;
    std::string error;
    if (!parseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "kirano", error.c_str());
        std::exit(2);
    }
    if (options.headless) {
        platform::useBackend(platform::headlessBackend());
        std::vector<platform::ScriptEntry> script;
        if (!options.keysFile.empty() &&
            !platform::loadKeyScript(options.keysFile, script, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            std::exit(2);
        }
        platform::headless::setScript(std::move(script));
    } else {
        platform::useBackend(platform::sdlBackend());
    }
    if (!options.transcriptFile.empty() && !platform::transcriptOpen(options.transcriptFile)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], options.transcriptFile.c_str());
        std::exit(2);
    }
    watchQuitSignals();
    return options;
}

}  // namespace console
