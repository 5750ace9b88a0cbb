// The console window: settings, font and cell metrics, the event handling that
// turns platform events into painting, focus changes and key codes, the message
// pump every wait runs, and the one way out of the program (closeConsole).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace console {

struct CellMetrics {
    int cellWidth = 0;
    int cellHeight = 0;
    int cellAscent = 0;
    int cellOverhang = 0;
};

struct ConsoleFontSettings {
    std::string face;
    int height = 0;
    int width = 0;
    int weight = 0;
};

extern const char* const settingsFileName;  // "Kirano.ini"

// Client-area sizes in pixels the ordinary window may be resized to: at most
// the 80 x 25 cells of the screen and at least 16 x 4, both within the work
// area (a window larger than the desktop could not be handled).
struct WindowLimits {
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
};
WindowLimits windowLimits(const CellMetrics& cells, int workWidth, int workHeight);

// Creates the window on first use: reads the console settings, makes the font,
// opens the window, sets the braille keyboard mode from the settings.
void openConsoleWindow();
bool consoleIsOpen();
// The window's title (cp1252, at most 79 characters), which the desktop's
// window switcher reads aloud; until a program names itself, its path.
void setWindowTitle(const std::string& title);

// Discards waiting keys, removes the window, runs every module's finalisation
// and ends the program. Never returns.
[[noreturn]] void closeConsole(int status = 0);

// Sleeps, then processes every pending event.
void delayMs(uint16_t milliseconds);
void pumpAllMessages();
// Waits for the next event (any), handles it, then handles all pending ones.
void waitAndPump(int timeoutMs = -1);

void copyToClipboard(const std::string& text);
// Copies at most size - 1 characters, always zero-terminated; size 0 or no
// clipboard leaves the destination unchanged.
void pasteFromClipboard(char* destination, size_t size);

void getDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);
void getTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

void showCaret();
void hideCaret();
// The system's default beep: a short tone.
void beep();

const CellMetrics& cellMetrics();
platform::FontHandle consoleFont();
const ConsoleFontSettings& consoleFontSettings();
bool legacyCursor();
bool maximiseWindow();
bool isPainting();
bool windowHasFocus();
// While a reader waits for a key, the caret follows the focus.
void setWaitingForKey(bool waiting);

// Drawing helpers for the screen and the large-print echo.
void invalidateWindow();
void repaintNow();
void requestPresent();
bool windowIsActive();

// The sound output's handler for finished audio blocks.
using WaveDoneHandler = void (*)(uint32_t device, uint32_t block);
void setWaveDoneHandler(WaveDoneHandler handler);

// Module finalisation, run in reverse order of registration by closeConsole.
void atConsoleClose(void (*finalise)());

// What ends the process; tests replace it so that closeConsole can be observed.
using ProgramExit = void (*)(int status);
void setProgramExit(ProgramExit exitFunction);

// Handles one platform event as the window procedure does.
void handleEvent(const platform::Event& event);

// Back to the state before the first window (tests).
void resetConsole();

}  // namespace console
