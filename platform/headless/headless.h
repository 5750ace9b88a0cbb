// Operations of the headless back end beyond the common table: loading the key
// script, the virtual wall clock, and what tests inspect (drawing, caret, clipboard).
#pragma once

#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "platform/platform.h"

namespace platform::headless {

// Back to a fresh state: virtual time 0, no script, no events, no window.
void reset();

// Keys to deliver; see keyscript.h for when each arrives.
void setScript(std::vector<ScriptEntry> entries);
// Whether every script entry has been delivered.
bool scriptDone();

// An event delivered at the next poll or wait, before script entries.
void injectEvent(const Event& event);
// An event that arrives at virtual time `atMs`. While a `busy` event is still
// ahead (a sound playing), the program is not idle and keys without a wait hold back.
void scheduleEvent(uint64_t atMs, const Event& event, bool busy);

// The wall-clock time that virtual time 0 stands for (local time).
void setWallClock(int year, int month, int day, int hour, int minute, int second, int millisecond);

struct DrawnText {
    FontHandle font;
    int x, y;
    std::string text;  // cp1252
    Rgb fg, bg;
};
struct FilledRect {
    int x, y, w, h;
    Rgb colour;
};
// The most recent drawing calls, oldest first (bounded).
const std::vector<DrawnText>& drawnText();
const std::vector<FilledRect>& filledRects();
void clearDrawLog();

struct CaretState {
    bool visible;
    int x, y, w, h;
};
CaretState caret();
bool windowOpen();
WindowRequest lastWindowRequest();
std::string windowTitle();
FontRequest fontRequest(FontHandle font);
int presentCount();
void setWorkArea(int width, int height);

// The audio sink: the blocks queued most recently, oldest first, with the
// virtual times they played. A long run keeps only the newest blocks whose
// samples fit in playedLogBytes (the newest block always); the totals count
// every block queued.
constexpr size_t playedLogBytes = size_t{4} << 20;
struct PlayedBlock {
    AudioFormat format;
    std::vector<uint8_t> data;
    uint64_t startMs;
    uint64_t endMs;
    uint32_t id;
    bool cut;  // dropped by a reset before it had finished
};
struct PlayedTotals {
    uint64_t blocks = 0;
    uint64_t bytes = 0;
};
const std::vector<PlayedBlock>& playedBlocks();
// Every block queued since the last clearPlayedBlocks, kept in the log or not.
PlayedTotals playedTotals();
void clearPlayedBlocks();
bool audioDeviceOpen();
AudioFormat audioFormat();
// The looping sound, when one plays.
bool loopPlaying();
std::vector<uint8_t> loopSamples();
void setAudioDevices(std::vector<std::string> names);
// Makes the next audioOpen fail with this code (0: succeed again).
void failAudioOpen(int code);
void setFocus(bool focus);

}  // namespace platform::headless
