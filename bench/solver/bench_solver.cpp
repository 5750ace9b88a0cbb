// Puzzles per second on the benchmark sets and on the shipped puzzles of each
// level, for three solvers in the same run: the "$" command's exact-cover
// search with look-ahead (solve/), the fast solver answering "none, one or
// several" with the unique answer (fast/), and a plain Dancing Links
// reference (dlx/). Every puzzle is solved once by each and checked before
// timing starts; the timed loop walks the set with a large stride, so a short
// run still samples all of it. The last lines give each solver's rate over
// the reference's. Set KIRANO_BENCH_DATA to read the sets from another folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dlx_reference.h"
#include "game/fastsolve.h"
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

// Complete, givens kept, every row, column and box holding 1-9: checked here,
// apart from every solver under test.
bool valid(const Grid& puzzle, const Grid& answer) {
    for (int i = 0; i < 81; ++i)
        if (answer[i] < 1 || answer[i] > 9 || (puzzle[i] != 0 && puzzle[i] != answer[i]))
            return false;
    for (int unit = 0; unit < 27; ++unit) {
        unsigned seen = 0;
        for (int k = 0; k < 9; ++k) {
            const int cell = unit < 9 ? unit * 9 + k
                             : unit < 18
                                 ? k * 9 + unit - 9
                                 : ((unit - 18) / 3 * 3 + k / 3) * 9 + (unit - 18) % 3 * 3 + k % 3;
            seen |= 1u << answer[cell];
        }
        if (seen != 0x3fe) return false;
    }
    return true;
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

// The fast solver as the game and the generator use it: no solution, one or
// several (the search goes on past the first), and the unique answer.
void solveSetFast(benchmark::State& state, const PuzzleSet* set) {
    const size_t n = set->puzzles.size();
    size_t index = 0;
    Grid out{};
    for (auto _ : state) {
        const auto solutions = fastsolve::solve(set->puzzles[index], out);
        benchmark::DoNotOptimize(solutions);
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

// The console table, then each solver's puzzles per second over the
// reference's on the same set, from this run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("puzzles/s");
            if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, rate] : rates_) {
            const size_t slash = name.find('/');
            if (name.compare(0, slash, "dlx") == 0) continue;
            const auto reference = rates_.find("dlx" + name.substr(slash));
            if (reference == rates_.end() || reference->second <= 0) continue;
            std::printf("%-24s %8.0f puzzles/s  %5.2f x dlx\n", name.c_str(), rate,
                        rate / reference->second);
        }
    }

  private:
    std::map<std::string, double> rates_;
};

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
        // Every answer is checked once, outside the timing. The puzzles have
        // one solution each, so the fast solver must see one, and the same.
        Grid out{}, unique{};
        for (const Grid& p : set.puzzles) {
            if (susolve::solveGrid(p, out) != susolve::SolveStatus::solved || !valid(p, out)) {
                std::fprintf(stderr, "bench_solver: a %s puzzle was not solved\n",
                             set.name.c_str());
                return 1;
            }
            if (fastsolve::solve(p, unique) != fastsolve::Solutions::one || unique != out) {
                std::fprintf(stderr, "bench_solver: the fast solver missed a %s puzzle\n",
                             set.name.c_str());
                return 1;
            }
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
        benchmark::RegisterBenchmark(("fast/" + set.name).c_str(), solveSetFast, &set)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("dlx/" + set.name).c_str(), solveSetReference, &set)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
