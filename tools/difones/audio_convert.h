// Sample conversions of the unit database: 16-bit input, 8-bit output, levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Signed 16-bit little-endian bytes to samples.
std::vector<float> samplesFromS16(const std::string& bytes);

// Moves `end` back to the nearest rising zero crossing within `reach` samples,
// so that a unit stops between two pitch periods.
size_t endAtZeroCrossing(const std::vector<float>& x, size_t begin, size_t end, size_t reach);

// Raises soft stretches (fricatives, stop bursts) towards `reference` RMS, by
// at most `maxGain`, leaving stretches at or above it as they are: 8-bit
// samples would otherwise leave an s only a few levels above silence. Frames
// below `quietFloor` (closures, the voice's own silence) are left alone, so
// they do not turn into hiss. The gain follows frames of `frame` samples and is
// interpolated between them.
std::vector<float> liftSoftParts(const std::vector<float>& x, float reference, float maxGain,
                                 float quietFloor, size_t frame);

// Root mean square of each whole frame.
std::vector<float> frameLevels(const std::vector<float>& x, size_t frame);

// 8-bit unsigned (silence 128) after multiplying by `gain`, with short linear
// fades at both ends against clicks where units meet.
std::string toUnsigned8(const std::vector<float>& x, float gain, size_t fadeIn, size_t fadeOut);
