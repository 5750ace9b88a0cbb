/*
 * Measures how sound begins, ends and hisses in buffers of samples, for callers that print the
 * figures. Two routes share the small helpers at the top: findPieces and cutFadeMs scan 16-bit
 * integer samples by peak magnitude, while activeLevelDb and hissDb split float samples into fixed
 * frames and compare mean powers. powerAboveDb instead filters a copy of the whole clip, and
 * readClip turns a file into the floats those last three take. No state is kept between calls, and
 * -120 dB stands for "nothing to measure" wherever a logarithm would have no finite value.
 */
#include "bench/clicks/edge_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/wav.h"

namespace edges {

namespace {

// Peaks are amplitudes, hence the factor 20: a part of 1000 in a whole of 4000 gives about -12 dB.
double ratioDb(int part, int whole) {
    if (whole <= 0) return -120.0;
    if (part <= 0) return -120.0;
    return 20.0 * std::log10(double(part) / double(whole));
}

// Widened to int before negating, because -32768 has no positive counterpart in int16_t.
int magnitude(int16_t s) {
    return s < 0 ? -int(s) : int(s);
}

size_t frames(double ms, int rate) {
    return static_cast<size_t>(std::lround(ms * rate / 1000.0));
}

// A tail shorter than one frame is dropped. `frame` must not be 0, or the loop would never
// advance; callers return early in that case.
std::vector<double> framePowers(const std::vector<float>& s, size_t from, size_t to, size_t frame) {
    std::vector<double> powers;
    for (size_t at = from; at + frame <= to; at += frame) {
        double sum = 0;
        for (size_t i = at; i < at + frame; ++i) sum += double(s[i]) * s[i];
        powers.push_back(sum / double(frame));
    }
    return powers;
}

// A second-order Butterworth high-pass at `hz` (bilinear transform), in place.
void highPass(std::vector<double>& x, int rate, double hz) {
    // The tangent places the corner exactly at `hz` after the bilinear transform; it needs `hz`
    // below half the rate, which powerAboveDb checks first.
    const double k = std::tan(std::numbers::pi * hz / rate);
    const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    const double b0 = norm, b1 = -2.0 * norm, b2 = norm;
    const double a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        // The input is saved before `v` is overwritten, since the next two outputs still need it.
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

}  // namespace

// 0 dB means the piece starts at its full peak, the hardest edge; more negative is softer.
double Piece::startDb() const {
    return ratioDb(firstMsPeak, peak);
}
double Piece::endDb() const {
    return ratioDb(lastMsPeak, peak);
}

double dbfs(double m) {
    return m <= 0 ? -120.0 : 20.0 * std::log10(m / 32768.0);
}

std::vector<Piece> findPieces(const std::vector<int16_t>& samples, int rate, double gapMs,
                              double shortestMs) {
    std::vector<Piece> pieces;
    const size_t gap = std::max<size_t>(1, frames(gapMs, rate));
    const size_t ms = std::max<size_t>(1, frames(1.0, rate));
    size_t i = 0;
    const size_t n = samples.size();
    while (i < n) {
        while (i < n && magnitude(samples[i]) <= kSilence) ++i;
        if (i >= n) break;
        Piece p;
        p.begin = i;
        size_t lastLoud = i;
        // At 48000 Hz the default gap is 240 samples, so a loud sample up to 239 places after the
        // last loud one still joins this piece.
        while (i < n && i - lastLoud < gap) {
            if (magnitude(samples[i]) > kSilence) lastLoud = i;
            ++i;
        }
        p.end = lastLoud + 1;
        i = p.end;
        if (p.end - p.begin < frames(shortestMs, rate)) continue;
        for (size_t k = p.begin; k < p.end; ++k) p.peak = std::max(p.peak, magnitude(samples[k]));
        for (size_t k = p.begin; k < std::min(p.end, p.begin + ms); ++k)
            p.firstMsPeak = std::max(p.firstMsPeak, magnitude(samples[k]));
        // The test against `ms` keeps the unsigned subtraction from wrapping near the start of the
        // recording.
        for (size_t k = p.end > ms ? std::max(p.begin, p.end - ms) : p.begin; k < p.end; ++k)
            p.lastMsPeak = std::max(p.lastMsPeak, magnitude(samples[k]));
        pieces.push_back(p);
    }
    return pieces;
}

double cutFadeMs(const std::vector<int16_t>& samples, int rate, size_t frame) {
    const size_t ms = std::max<size_t>(1, frames(1.0, rate));
    const size_t step = std::max<size_t>(1, ms / 4);
    // Fewer than 5 ms before the stop would make `frame - 5 * ms` wrap below zero.
    if (frame > samples.size() || frame < 5 * ms) return -1.0;
    int before = 0;
    for (size_t k = frame - 5 * ms; k < frame; ++k)
        before = std::max(before, magnitude(samples[k]));
    if (before <= kSilence) return -1.0;
    // The fade ends at the first half millisecond 24 dB under the sound
    // before the stop. When the next sound starts within the fade (mixed
    // over it, faded in itself), it ends where the two meet: the quietest
    // half millisecond of the 10 ms after the stop.
    const int quiet = std::max(kSilence, before / 16);
    const size_t half = std::max<size_t>(1, ms / 2);
    size_t quietest = frame;
    int least = 1 << 30;
    // Windows overlap by half: at 48000 Hz they hold 24 samples and move by 12, so results come in
    // steps of 0.25 ms.
    for (size_t at = frame; at + half <= samples.size() && at < frame + 10 * ms; at += step) {
        int peak = 0;
        for (size_t k = at; k < at + half; ++k) peak = std::max(peak, magnitude(samples[k]));
        if (peak <= quiet) return 1000.0 * double(at - frame) / rate;
        if (peak < least) {
            least = peak;
            quietest = at;
        }
    }
    // If no window fits before the recording ends, `quietest` is still `frame` and the result is
    // 0.
    return 1000.0 * double(quietest - frame) / rate;
}

double activeLevelDb(const std::vector<float>& s, int rate) {
    const size_t frame = static_cast<size_t>(rate / 50);
    if (frame == 0) return -120.0;
    std::vector<double> p = framePowers(s, 0, s.size(), frame);
    if (p.empty()) return -120.0;
    const double loudest = *std::max_element(p.begin(), p.end());
    // These are powers, so 25 dB is a factor of 10^-2.5: a loudest frame of 0.01 (-20 dBFS) puts
    // the gate at -45 dBFS.
    const double gate = std::max(loudest * std::pow(10.0, -2.5), std::pow(10.0, -6.0));
    double sum = 0;
    size_t n = 0;
    for (double v : p)
        if (v >= gate) {
            sum += v;
            ++n;
        }
    return n == 0 ? -120.0 : 10.0 * std::log10(sum / double(n));
}

double hissDb(const std::vector<float>& s, int rate) {
    const size_t frame = static_cast<size_t>(rate / 100);
    if (frame == 0) return -120.0;
    std::vector<double> p = framePowers(s, 0, s.size(), frame);
    const double loud = std::pow(10.0, -4.0);
    size_t first = p.size(), last = 0;
    for (size_t k = 0; k < p.size(); ++k)
        if (p[k] >= loud) {
            first = std::min(first, k);
            last = k;
        }
    // `first` keeps its initial value when no frame reaches -40 dBFS, which also covers a clip too
    // short for one frame.
    if (first >= p.size()) return -120.0;
    // The quietest frame that is not digital silence: in a pause or a soft
    // stretch, where the speech is below what the samples can tell apart.
    double least = 0;
    for (size_t k = first; k <= last; ++k)
        if (p[k] > 0 && (least == 0 || p[k] < least)) least = p[k];
    return least <= 0 ? -120.0 : 10.0 * std::log10(least);
}

double powerAboveDb(const std::vector<float>& s, int rate, double hz) {
    if (hz * 2 >= rate) return -120.0;
    std::vector<double> x(s.begin(), s.end());
    double whole = 0;
    for (double v : x) whole += v * v;
    // Running the second-order filter twice gives a fourth-order slope, so less of the power below
    // `hz` leaks into the sum.
    highPass(x, rate, hz);
    highPass(x, rate, hz);
    double above = 0;
    for (double v : x) above += v * v;
    if (whole <= 0 || above <= 0) return -120.0;
    // Both sums cover the same number of samples, so their ratio needs no averaging.
    return 10.0 * std::log10(above / whole);
}

// The outputs are left untouched when the file is refused, which includes any clip that is not
// mono.
bool readClip(const std::string& path, std::vector<float>& out, int& rate, int& bits) {
    wav::Format format;
    std::vector<uint8_t> raw;
    std::string error;
    if (!wav::readFile(path, format, raw, error) || format.channels != 1) return false;
    rate = format.rate;
    bits = format.bits;
    out.clear();
    if (format.bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -1 and 128 becomes 0.
        for (uint8_t b : raw) out.push_back((float(b) - 128.0f) / 128.0f);
    } else {
        // Low byte first; the int16_t cast restores the sign, so bytes 0x00 0x80 give -1. An odd
        // last byte is ignored.
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            out.push_back(float(int16_t(raw[i] | (raw[i + 1] << 8))) / 32768.0f);
    }
    return true;
}

}  // namespace edges
