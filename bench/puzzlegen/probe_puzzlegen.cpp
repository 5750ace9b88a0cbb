// How long a fresh puzzle takes, as "Novo jogo gerado" makes it: for each
// level, makePuzzle with the game's attempt limit over many seeds; prints the
// median, the 99th percentile and the worst processor time, and the worst
// wall time (which a busy machine stretches).
// Usage: probe_puzzlegen [SEEDS [FIRST_SEED]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "game/generator.h"

using namespace puzzlegen;

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 300;
    const uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000;
    if (seeds < 1) return 2;
    for (Level level : {Level::easy, Level::medium, Level::hard}) {
        std::vector<double> ms;
        int failures = 0;
        double worstWall = 0;
        uint64_t worstSeed = 0;
        for (int i = 0; i < seeds; ++i) {
            TRandom random{first + uint64_t(i)};
            const double cpuBegan = cpuMs();
            const auto wallBegan = std::chrono::steady_clock::now();
            const auto puzzle = makePuzzle(random, level, playerAttempts);
            const double wall = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - wallBegan)
                                    .count();
            const double cpu = cpuMs() - cpuBegan;
            if (!puzzle) ++failures;
            if (ms.empty() || cpu > *std::max_element(ms.begin(), ms.end()))
                worstSeed = first + uint64_t(i);
            ms.push_back(cpu);
            worstWall = std::max(worstWall, wall);
        }
        std::sort(ms.begin(), ms.end());
        std::printf(
            "%-8s %d seeds: processor median %.1f ms, p99 %.1f ms, worst %.1f ms (seed %llu); "
            "worst wall %.1f ms; %d failed\n",
            levelFolder(level), seeds, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(),
            static_cast<unsigned long long>(worstSeed), worstWall, failures);
    }
    return 0;
}
