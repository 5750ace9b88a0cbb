// Puzzles per second of the game's solver (exact cover with look-ahead) on
// the benchmark sets and on the shipped puzzles of each level. Every puzzle
// is solved once and checked before timing starts; the timed loop walks the
// set with a large stride, so a short run still samples all of it.
// Set KIRANO_BENCH_DATA to read the sets from another folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dlx_reference.h"
#include "game/susolve.h"

namespace fs = std::filesystem;
using susolve::Grid;

namespace {

struct PuzzleSet {
    std::string name;
    std::vector<Grid> puzzles;
};

void addLines(const fs::path& file, std::vector<Grid>& puzzles) {
    std::ifstream in(file);
    std::string line;
    Grid g{};
    while (std::getline(in, line))
        if (susolve::parsePuzzleText(line, g)) puzzles.push_back(g);
}

// Whole files (nine lines or one) of a folder: the shipped *.sud.
void addFiles(const fs::path& folder, std::vector<Grid>& puzzles) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        Grid g{};
        if (entry.path().extension() == ".sud" && susolve::parsePuzzleText(text, g))
            puzzles.push_back(g);
    }
}

bool valid(const Grid& puzzle, const Grid& answer) {
    for (int i = 0; i < 81; ++i)
        if (answer[i] == 0 || (puzzle[i] != 0 && puzzle[i] != answer[i])) return false;
    return susolve::countSolutions(answer, 2) == 1;  // a full grid counts 1 only when it is valid
}

void solveSet(benchmark::State& state, const PuzzleSet* set) {
    const size_t n = set->puzzles.size();
    size_t index = 0;
    Grid out{};
    for (auto _ : state) {
        const auto status = susolve::solveGrid(set->puzzles[index], out);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out);
        index = (index + 7919) % n;
    }
    state.counters["puzzles/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The plain Dancing Links reference on the same puzzles, for the ratios.
void solveSetReference(benchmark::State& state, const PuzzleSet* set) {
    const size_t n = set->puzzles.size();
    size_t index = 0;
    dlx::Grid out{};
    for (auto _ : state) {
        const bool solved = dlx::solve(set->puzzles[index], out);
        benchmark::DoNotOptimize(solved);
        benchmark::DoNotOptimize(out);
        index = (index + 7919) % n;
    }
    state.counters["puzzles/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("KIRANO_BENCH_DATA");
    const fs::path data = env && *env ? env : KIRANO_BENCH_DATA_DIR;
    const fs::path shipped = fs::path(KIRANO_BUILD_DATA_ROOT) / "sudoku";

    static std::vector<PuzzleSet> sets;
    sets.push_back({"17clue", {}});
    addLines(data / "17clue.txt", sets.back().puzzles);
    sets.push_back({"top1465", {}});
    addLines(data / "top1465.txt", sets.back().puzzles);
    for (const char* level : {"facil", "medio", "dificil"}) {
        sets.push_back({std::string("shipped_") + level, {}});
        addFiles(shipped / level, sets.back().puzzles);
    }

    for (const PuzzleSet& set : sets) {
        if (set.puzzles.empty()) {
            std::fprintf(stderr, "bench_solver: no puzzles for %s\n", set.name.c_str());
            continue;
        }
        // Every answer is checked once, outside the timing.
        Grid out{};
        for (const Grid& p : set.puzzles)
            if (susolve::solveGrid(p, out) != susolve::SolveStatus::solved || !valid(p, out)) {
                std::fprintf(stderr, "bench_solver: a %s puzzle was not solved\n",
                             set.name.c_str());
                return 1;
            }
        dlx::Grid reference{};
        for (const Grid& p : set.puzzles)
            if (!dlx::solve(p, reference) || !valid(p, reference)) {
                std::fprintf(stderr, "bench_solver: the reference missed a %s puzzle\n",
                             set.name.c_str());
                return 1;
            }
        benchmark::RegisterBenchmark(("solve/" + set.name).c_str(), solveSet, &set)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("dlx/" + set.name).c_str(), solveSetReference, &set)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
