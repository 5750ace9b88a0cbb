// clip_figures: the clips of a data root as they are stored: per folder, their
// format, how many, their size, the hiss inside them, their active speech
// level and how much of their power lies above 5.5 kHz (medians over the clips).
//
//   clip_figures DATA_ROOT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/clicks/edge_analysis.h"

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return -120.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void folderFigures(const std::filesystem::path& folder, const char* label) {
    std::vector<double> hiss, level, high;
    std::map<std::string, int> formats;
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
        const std::string name = entry.path().filename().string();
        bytes += entry.file_size();
        std::vector<float> s;
        int rate = 0, bits = 0;
        if (!edges::readClip(entry.path().string(), s, rate, bits)) continue;
        ++formats[std::to_string(bits) + "-bit " + std::to_string(rate) + " Hz"];
        // Telephone tones and the gong are signals, not speech.
        if (name.rfind("dtmf_", 0) == 0 || name == "GONG.wav") continue;
        hiss.push_back(edges::hissDb(s, rate));
        level.push_back(edges::activeLevelDb(s, rate));
        high.push_back(edges::powerAboveDb(s, rate, 5500.0));
    }
    std::string fmt;
    for (const auto& [f, n] : formats)
        fmt += (fmt.empty() ? "" : ", ") + std::to_string(n) + " " + f;
    std::printf("%-22s %s; %.2f MB\n", label, fmt.c_str(), double(bytes) / 1e6);
    std::printf(
        "%-22s hiss %.1f dBFS, active level %.1f dBFS, above 5.5 kHz %.1f dB (medians of %zu)\n",
        "", median(hiss), median(level), median(high), hiss.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clip_figures DATA_ROOT\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    folderFigures(root / "som/letras", "letras");
    folderFigures(root / "som/letras/rapido", "letras/rapido");
    folderFigures(root / "som/quadrim", "quadrim");
    folderFigures(root / "som/quadrim/rapido", "quadrim/rapido");
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "som", ec))
        if (e.is_regular_file()) total += e.file_size();
    std::printf("som/ in all: %.2f MB\n", double(total) / 1e6);
    return 0;
}
