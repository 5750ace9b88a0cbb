// gameclips: writes the game's computed clips into its sound folder.
//   gameclips FOLDER   -> FOLDER/GONG.wav
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "sound/wav.h"
#include "tools/gameclips/gong.h"

// The exit status tells a script what went wrong: 2 for a wrong argument count, 1 for a folder or
// file that cannot be made.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder sets no error, so running again goes on and writes the clip there.
    if (error) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    const std::string path = folder + "/GONG.wav";
    // Must describe the bytes gongSamples() returns: 16 bits, one channel, at its own sampleRate.
    const wav::Format format{static_cast<int>(gameclips::sampleRate), 16, 1};
    std::string writeError;
    if (!wav::writeFile(path, format, gameclips::gongSamples(), writeError)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], writeError.c_str());
        return 1;
    }
    return 0;
}
