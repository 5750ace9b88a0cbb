// clip_figures: the clips of a data root as they are stored: per folder, their
// format, how many, their size, their active speech level and how much of
// their power lies above 5.5 kHz (medians over the clips). Given a second data
// root whose clips are finer (more bits, a higher rate) renderings of the same
// texts, also the hiss of the first root's clips: what they add to the finer
// one brought to their rate, over the whole clip and over its quiet stretches
// (10 ms frames more than 30 dB under the clip's loudest), in dBFS.
//
//   clip_figures DATA_ROOT [FINER_DATA_ROOT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench/clicks/edge_analysis.h"

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return -120.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `x` at `from` Hz brought to `to` Hz (lower): a Blackman-windowed sinc.
std::vector<double> downTo(const std::vector<float>& x, int from, int to) {
    const double step = double(from) / to, cutoff = 0.95 / step;
    const int reach = int(std::ceil(16.0 / cutoff));
    std::vector<double> out(size_t(double(x.size()) / step));
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = double(k) * step;
        double sum = 0;
        for (long j = long(t) - reach + 1; j <= long(t) + reach; ++j) {
            if (j < 0 || j >= long(x.size())) continue;
            const double d = t - double(j), a = std::numbers::pi * cutoff * d;
            const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * d / reach) +
                             0.08 * std::cos(2 * std::numbers::pi * d / reach);
            sum += x[size_t(j)] * w * cutoff * (d == 0 ? 1.0 : std::sin(a) / a);
        }
        out[k] = sum;
    }
    return out;
}

// The hiss `clip` adds to `finer`: whole clip, and its quiet frames.
std::pair<double, double> hissAgainst(const std::vector<float>& clip, int rate,
                                      const std::vector<float>& finer, int finerRate) {
    const std::vector<double> ref = downTo(finer, finerRate, rate);
    const size_t n = std::min(ref.size(), clip.size()), frame = size_t(rate / 100);
    std::vector<std::pair<double, double>> frames;  // (signal, noise) power
    double loudest = 0;
    for (size_t at = 0; at + frame <= n; at += frame) {
        double sig = 0, noise = 0;
        for (size_t i = at; i < at + frame; ++i) {
            sig += ref[i] * ref[i];
            noise += (clip[i] - ref[i]) * (clip[i] - ref[i]);
        }
        frames.push_back({sig / double(frame), noise / double(frame)});
        loudest = std::max(loudest, sig / double(frame));
    }
    double all = 0, quiet = 0;
    size_t quietFrames = 0;
    for (const auto& [sig, noise] : frames) {
        all += noise;
        if (sig < loudest / 1000) {
            quiet += noise;
            ++quietFrames;
        }
    }
    auto db = [](double p) { return p <= 1e-15 ? -150.0 : 10 * std::log10(p); };
    return {frames.empty() ? -150.0 : db(all / double(frames.size())),
            quietFrames == 0 ? -150.0 : db(quiet / double(quietFrames))};
}

void folderFigures(const std::filesystem::path& folder, const std::filesystem::path& finer,
                   const char* label) {
    std::vector<double> hiss, quietHiss, level, high;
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
        std::vector<float> f;
        int finerRate = 0, finerBits = 0;
        if (!finer.empty() && edges::readClip((finer / name).string(), f, finerRate, finerBits) &&
            (finerRate > rate || finerBits > bits)) {
            const auto [whole, quiet] = hissAgainst(s, rate, f, finerRate);
            hiss.push_back(whole);
            quietHiss.push_back(quiet);
        }
        level.push_back(edges::activeLevelDb(s, rate));
        high.push_back(edges::powerAboveDb(s, rate, 5500.0));
    }
    std::string fmt;
    for (const auto& [f, n] : formats)
        fmt += (fmt.empty() ? "" : ", ") + std::to_string(n) + " " + f;
    std::printf("%-22s %s; %.2f MB\n", label, fmt.c_str(), double(bytes) / 1e6);
    std::printf("%-22s active level %.1f dBFS, above 5.5 kHz %.1f dB (medians of %zu)\n", "",
                median(level), median(high), level.size());
    if (!hiss.empty())
        std::printf("%-22s hiss %.1f dBFS, in quiet stretches %.1f dBFS (medians of %zu)\n", "",
                    median(hiss), median(quietHiss), hiss.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: clip_figures DATA_ROOT [FINER_DATA_ROOT]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path finer = argc == 3 ? argv[2] : "";
    for (const char* sub : {"som/letras", "som/letras/rapido", "som/quadrim", "som/quadrim/rapido"})
        folderFigures(root / sub, finer.empty() ? finer : finer / sub, sub + 4);
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "som", ec))
        if (e.is_regular_file()) total += e.file_size();
    std::printf("som/ in all: %.2f MB\n", double(total) / 1e6);
    return 0;
}
