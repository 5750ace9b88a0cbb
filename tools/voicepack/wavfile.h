// The clip files of the voice pack: canonical 44-byte-header PCM WAV, 8-bit mono.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voicepack {

// "RIFF" header, a 16-byte "fmt " chunk (PCM, 1 channel, the rate, 8 bits) and
// one "data" chunk holding the samples.
std::vector<uint8_t> wavImage8(const std::vector<uint8_t>& samples, int rate);

// Writes the bytes to a temporary file beside `path` and renames it over `path`,
// so an interrupted build never leaves a half-written clip.
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

}  // namespace voicepack
