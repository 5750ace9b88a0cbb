// The real platform: the SDL back end's table, whose operations come from the
// window module (sdl_video: events, clocks, window, fonts, drawing, caret,
// clipboard) and the sound module (sdl_audio: the device and the tone).
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_video.h"

namespace platform {

namespace {

using namespace sdl;

const Backend table = {
    .name = "sdl",
    .pollEvent = sdlPoll,
    .waitEvent = sdlWait,
    .postWakeUp = sdlPostWakeUp,
    .sleepMs = sdlSleep,
    .nowMs = sdlNow,
    .localDateTime = sdlDateTime,
    .workArea = sdlWorkArea,
    .openWindow = sdlOpenWindow,
    .closeWindow = sdlCloseWindow,
    .setTitle = sdlSetTitle,
    .openFont = sdlOpenFont,
    .closeFont = sdlCloseFont,
    .drawText = sdlDrawText,
    .fillRect = sdlFillRect,
    .scrollUp = sdlScrollUp,
    .invalidate = sdlInvalidate,
    .present = sdlPresent,
    .setCaret = sdlSetCaret,
    .hasFocus = sdlHasFocus,
    .setClipboard = sdlSetClipboard,
    .getClipboard = sdlGetClipboard,
    .messageBox = sdlMessageBox,
    .audioDevices = sdlAudioDevices,
    .audioOpen = sdlAudioOpen,
    .audioClose = sdlAudioClose,
    .audioQueue = sdlAudioQueue,
    .audioReset = sdlAudioReset,
    .loopStart = sdlLoopStart,
    .loopStop = sdlLoopStop,
    .napMs = sdlNap,
};

}  // namespace

const Backend* sdlBackend() {
    return &table;
}

}  // namespace platform
