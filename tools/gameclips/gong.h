// The game's computed clips: the opening gong, a struck bell of a few
// inharmonic partials that die away at their own rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameclips {

constexpr uint32_t sampleRate = 22050;

// 16-bit signed little-endian mono samples of the gong, at the speech level
// of the recorded clips.
std::vector<uint8_t> gongSamples();

}  // namespace gameclips
