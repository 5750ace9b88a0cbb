// A key pressed as a player presses it, for the benches that drive a whole
// game on SDL's drivers: the key going down, its text when it types one
// character, and the key coming up.
#pragma once

#include <SDL.h>

#include <cstring>

namespace bench {

inline void pressSdlKey(const char* name) {
    const SDL_Keycode key = SDL_GetKeyFromName(name);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = key;
    down.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    down.key.state = SDL_PRESSED;
    SDL_PushEvent(&down);
    if (std::strlen(name) == 1) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = name[0];
        SDL_PushEvent(&text);
    }
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

}  // namespace bench
