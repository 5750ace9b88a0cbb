/*
 * Converts a whole mono buffer in one soxr call; the result has the rounded scaled length, or is
 * empty on empty input, a non-positive rate or a library error.
 */
#include "sound/resample.h"

#include <soxr.h>

#include <cmath>

namespace resample {

std::vector<float> convert(const std::vector<float>& in, int inRate, int outRate) {
    if (in.empty() || inRate <= 0 || outRate <= 0) return {};
    if (inRate == outRate) return in;
    const double ratio = static_cast<double>(outRate) / inRate;
    // 1000 samples from 44100 to 22050 give ratio 0.5 and wanted 500.
    const auto wanted = static_cast<size_t>(std::llround(static_cast<double>(in.size()) * ratio));
    // Room for what the library flushes at the end beyond the rounded length.
    std::vector<float> out(wanted + 16);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t used = 0, made = 0;
    soxr_error_t error = soxr_oneshot(inRate, outRate, 1, in.data(), in.size(), &used, out.data(),
                                      out.size(), &made, &io, &quality, nullptr);
    if (error) return {};
    out.resize(made);
    // Cuts any surplus or pads a shortfall with silence, so the length is exactly wanted.
    out.resize(wanted, 0.0f);
    return out;
}

}  // namespace resample
