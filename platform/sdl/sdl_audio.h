// The SDL sound module's part of the back end: one device, the blocks queued
// on it and the looping tone, and what the window module calls as it reads
// events. Private to platform/sdl.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

// Starts the thread that opens the default device; called once the event
// queue exists, as the device's completions travel on it.
void startAudioOpener();
// From the audio callback, through the event queue: the device has played
// nothing but silence for a while and may close.
void audioIdle();
// SDL reported `which` removed.
void audioDeviceLost(SDL_AudioDeviceID which);
// Looks, as events are read, for a device whose callback stopped while sound
// waited on it.
void watchForAudioStall();

std::vector<std::string> sdlAudioDevices();
int sdlAudioOpen(const AudioFormat& format, const std::string& deviceName);
void sdlAudioClose();
bool sdlAudioQueue(const uint8_t* data, size_t bytes, uint32_t blockId);
void sdlAudioReset();
bool sdlLoopStart(const uint8_t* samples, size_t bytes, const AudioFormat& format);
void sdlLoopStop();

}  // namespace platform::sdl
