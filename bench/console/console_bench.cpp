// Console output throughput: a full screen of text written through the output
// stream, on the headless platform and with the real SDL renderer (run it
// under Xvfb, see run_console_bench.sh), side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

std::string line(int row) {
    std::string text = "Linha " + std::to_string(row) + ": ";
    while (text.size() < 80) text += static_cast<char>('a' + text.size() % 26);
    return text;
}

bool useBackend(bool sdl) {
    console::resetConsole();
    if (sdl) {
        if (!std::getenv("DISPLAY")) return false;
        platform::useBackend(platform::sdlBackend());
    } else {
        platform::useBackend(platform::headlessBackend());
        platform::headless::reset();
    }
    console::openConsoleWindow();
    return console::consoleIsOpen();
}

// 25 rows of 80 characters in place: no scrolling.
void fullScreen(benchmark::State& state, bool sdl) {
    if (!useBackend(sdl)) {
        state.SkipWithError("no X display: run under Xvfb");
        return;
    }
    std::string rows[25];
    for (int r = 0; r < 25; ++r) rows[r] = line(r + 1);
    for (auto _ : state) {
        console::gotoXY(1, 1);
        for (const auto& row : rows) console::write(row);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2000);
    console::resetConsole();
}

// 25 lines each ending in CR LF at the bottom of the screen: every line scrolls.
void scrollingScreen(benchmark::State& state, bool sdl) {
    if (!useBackend(sdl)) {
        state.SkipWithError("no X display: run under Xvfb");
        return;
    }
    console::gotoXY(1, 25);
    std::string rows[25];
    for (int r = 0; r < 25; ++r) rows[r] = line(r + 1).substr(0, 78);
    for (auto _ : state)
        for (const auto& row : rows) console::writeLn(row);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 25 * 80);
    console::resetConsole();
}

BENCHMARK_CAPTURE(fullScreen, headless, false);
BENCHMARK_CAPTURE(fullScreen, sdl, true);
BENCHMARK_CAPTURE(scrollingScreen, headless, false);
BENCHMARK_CAPTURE(scrollingScreen, sdl, true);

}  // namespace

BENCHMARK_MAIN();
