// Sample-rate conversion of whole signals, by libsoxr (high quality, linear
// phase): the one resampler of the tree.
#pragma once

#include <vector>

namespace resample {

// Mono samples from one rate to another; the result has
// round(size * outRate / inRate) samples. Empty for an empty input or a rate
// that is not positive.
std::vector<float> convert(const std::vector<float>& in, int inRate, int outRate);

}  // namespace resample
