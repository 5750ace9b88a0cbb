// Runs a fuzz target over every file of a folder: the corpus and the
// reproducers of faults found before. Ends non-zero when the folder is empty,
// or when an accepting path the target names was reached by no input.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++count;
    }
    std::printf("%d inputs replayed\n", count);
    const std::vector<std::string> missing = fuzzing::kindsNeverReached();
    for (const std::string& kind : missing)
        std::fprintf(stderr, "no input of the corpus is accepted as %s\n", kind.c_str());
    return count > 0 && missing.empty() ? 0 : 1;
}
