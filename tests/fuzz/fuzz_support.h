// What the fuzz targets share: a scratch folder of their own for the files they
// write (made once per process, removed at exit; in memory under /dev/shm when
// there is one, so the saves' fsync costs nothing), and writing a file from bytes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// How often an input reached each accepting path of a target, by kind. A
// target names the kinds its seed corpus must reach; the replay of the corpus
// fails when one was never reached, and every run prints the counts at exit
// (a libFuzzer run's figures of accepted inputs).
inline std::map<std::string, long>& reachedCounts() {
    static std::map<std::string, long>& counts = *new std::map<std::string, long>;
    return counts;
}
inline std::vector<std::string>& requiredKinds() {
    static std::vector<std::string>& kinds = *new std::vector<std::string>;
    return kinds;
}
inline void reached(const char* kind) {
    ++reachedCounts()[kind];
}
struct Requires {
    Requires(std::initializer_list<const char*> kinds) {
        for (const char* k : kinds) {
            requiredKinds().push_back(k);
            reachedCounts()[k];
        }
        std::atexit([] {
            for (const auto& [kind, n] : reachedCounts())
                std::fprintf(stderr, "accepted %s: %ld\n", kind.c_str(), n);
        });
    }
};
// The required kinds no input reached.
inline std::vector<std::string> kindsNeverReached() {
    std::vector<std::string> missing;
    for (const std::string& k : requiredKinds())
        if (reachedCounts()[k] == 0) missing.push_back(k);
    return missing;
}

inline const std::string& scratchFolder() {
    // Never destroyed, so the exit handler that removes it can still read it.
    static const std::string& folder = *new std::string([] {
        char inMemory[] = "/dev/shm/kirano-fuzz-XXXXXX";
        char pattern[] = "/tmp/kirano-fuzz-XXXXXX";
        const char* made = mkdtemp(inMemory);
        if (!made) made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }());
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(scratchFolder(), ignored);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits off the text up to the first LF (which is dropped); the rest stays in `rest`.
inline std::string_view takeLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

// The user's Kirano.ini in the scratch folder, with the settings folder and
// an empty data root pointed there (set up on the first call).
inline const std::string& userIni() {
    static const std::string path = [] {
        const std::string& dir = scratchFolder();
        std::filesystem::create_directories(dir + "/config/Kirano");
        std::filesystem::create_directories(dir + "/root");
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", (dir + "/root").c_str(), 1);
        return dir + "/config/Kirano/Kirano.ini";
    }();
    return path;
}

}  // namespace fuzzing
