// The SDL window module's part of the back end: events, clocks, the window,
// fonts and drawing, caret, clipboard and message box, and what the sound
// module needs of it: the event queue, which carries its completions. Private
// to platform/sdl.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::sdl {

// Starts SDL's event queue, and with it the font configuration's loading and
// the opening of the sound device; false when SDL cannot start it.
bool ensureEvents();
// From SDL's audio thread: a block has been played; it comes back as an
// audioDone event on the program's thread.
void postAudioDone(uint32_t blockId);
// From SDL's audio thread: the device has played only silence for a while;
// the program's thread, as it reads events, closes it (`audioIdle`).
void postAudioIdle();
// On the program's thread: a block dropped unplayed is reported done next.
void queueAudioDone(uint32_t blockId);

bool sdlPoll(Event& out);
bool sdlWait(Event& out, int timeoutMs);
void sdlPostWakeUp();
void sdlSleep(uint32_t ms);
void sdlNap(uint32_t ms);
uint64_t sdlNow();
void sdlDateTime(Date& date, TimeOfDay& time);
void sdlWorkArea(int& w, int& h);
bool sdlOpenWindow(const WindowRequest& request);
void sdlCloseWindow();
void sdlSetTitle(const std::string& title);
FontHandle sdlOpenFont(const FontRequest& request, FontMetrics& m);
void sdlCloseFont(FontHandle font);
void sdlDrawText(FontHandle font, int x, int y, const uint8_t* text, int count, Rgb fg, Rgb bg);
void sdlFillRect(int x, int y, int w, int h, Rgb colour);
void sdlScrollUp(int x, int y, int w, int h, int dy);
void sdlInvalidate();
void sdlPresent();
void sdlSetCaret(bool visible, int x, int y, int w, int h);
bool sdlHasFocus();
bool sdlSetClipboard(const std::string& text);
bool sdlGetClipboard(std::string& text);
void sdlMessageBox(const std::string& title, const std::string& text);

}  // namespace platform::sdl
