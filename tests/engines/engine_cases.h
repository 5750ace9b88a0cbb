// The engine back ends the key-cut tests run every case with.
#pragma once

#include <ostream>

namespace engine_cases {

struct EngineCase {
    const char* label;
    int type;  // TIPOSAPI
    // Plays through the program's own output: its cut shows as a "stop" of the
    // sound output, and its sound is in the device's recording.
    bool ownOutput;
};

inline void PrintTo(const EngineCase& c, std::ostream* out) {
    *out << c.label << " (type " << c.type << ")";
}

inline constexpr EngineCase engineCases[] = {
    {"Velna", 3, true},
    {"espeak", 4, true},
    {"SpeechDispatcher", 5, false},
};

}  // namespace engine_cases
