// The game's computed clips: the opening gong, a struck bell of a few
// inharmonic partials that die away at their own rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameclips {

constexpr uint32_t sampleRate = 11025;

// 8-bit unsigned mono samples (silence 128) of the gong.
std::vector<uint8_t> gongSamples();

}  // namespace gameclips
