#include "bench/speakers/speaker_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace speakers {

namespace {

constexpr double kSilentDb = -120.0;
constexpr double kVoicedCorrelation = 0.6;

double dbOf(double rms) {
    return rms > 1e-6 ? 20.0 * std::log10(rms) : kSilentDb;
}

// The samples brought down to about 16 kHz by averaging, which is plenty for
// voice pitch and keeps the autocorrelation cheap.
std::vector<float> decimated(const std::vector<float>& samples, int rate, int& outRate) {
    const int factor = std::max(1, rate / 16000);
    outRate = rate / factor;
    if (factor == 1) return samples;
    std::vector<float> out(samples.size() / size_t(factor));
    for (size_t i = 0; i < out.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < factor; ++k) sum += samples[i * size_t(factor) + size_t(k)];
        out[i] = sum / float(factor);
    }
    return out;
}

}  // namespace

double framePitch(const float* x, size_t n, int rate, double minHz, double maxHz) {
    if (n < 4 || rate <= 0) return 0;
    double mean = 0;
    for (size_t i = 0; i < n; ++i) mean += x[i];
    mean /= double(n);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = x[i] - mean;
    const size_t shortest = std::max<size_t>(2, size_t(rate / maxHz));
    const size_t longest = std::min(n / 2, size_t(rate / minHz) + 1);
    if (shortest + 2 > longest) return 0;
    std::vector<double> r(longest + 2, 0.0);
    double best = 0;
    for (size_t lag = shortest - 1; lag <= longest + 1 && lag < n; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            xy += v[i] * v[i + lag];
            xx += v[i] * v[i];
            yy += v[i + lag] * v[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (lag >= shortest && lag <= longest) best = std::max(best, r[lag]);
    }
    if (best < kVoicedCorrelation) return 0;
    // The shortest lag that nearly matches the best one: a period's multiples
    // repeat the frame as well, and would halve the pitch.
    for (size_t lag = shortest; lag <= longest; ++lag) {
        if (r[lag] < 0.9 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        const double bend = a - 2 * b + c;
        const double shift = bend < 0 ? 0.5 * (a - c) / bend : 0.0;
        return double(rate) / (double(lag) + shift);
    }
    return 0;
}

std::vector<double> frameLevels(const std::vector<float>& samples, int rate) {
    const size_t hop = size_t(rate) * kHopMs / 1000;
    std::vector<double> levels;
    if (hop == 0) return levels;
    for (size_t at = 0; at + hop <= samples.size(); at += hop) {
        double sum = 0;
        for (size_t i = at; i < at + hop; ++i) sum += double(samples[i]) * samples[i];
        levels.push_back(dbOf(std::sqrt(sum / double(hop))));
    }
    return levels;
}

std::vector<double> pitchTrack(const std::vector<float>& samples, int rate, double gateDbfs) {
    int low = 0;
    const std::vector<float> s = decimated(samples, rate, low);
    const size_t hop = size_t(low) * kHopMs / 1000, frame = size_t(low) * kFrameMs / 1000;
    std::vector<double> track;
    if (hop == 0) return track;
    const std::vector<double> levels = frameLevels(s, low);
    for (size_t k = 0; k < levels.size(); ++k) {
        // The window is centred on its 10 ms frame.
        const size_t centre = k * hop + hop / 2;
        const size_t begin = centre > frame / 2 ? centre - frame / 2 : 0;
        const size_t n = std::min(frame, s.size() - begin);
        track.push_back(levels[k] < gateDbfs ? 0.0 : framePitch(s.data() + begin, n, low));
    }
    return track;
}

double activeLevelDbfs(const std::vector<double>& levels, double gateDbfs) {
    double power = 0;
    size_t n = 0;
    for (double db : levels)
        if (db >= gateDbfs) {
            power += std::pow(10.0, db / 10.0);
            ++n;
        }
    return n ? 10.0 * std::log10(power / double(n)) : kSilentDb;
}

double activeSeconds(const std::vector<double>& levels, double gateDbfs, int pauseMs) {
    const size_t longPause = size_t(pauseMs / kHopMs);
    size_t counted = 0, quiet = 0;
    bool begun = false;
    for (double db : levels) {
        if (db >= gateDbfs) {
            if (begun && quiet <= longPause) counted += quiet;
            quiet = 0;
            begun = true;
            ++counted;
        } else if (begun) {
            ++quiet;
        }
    }
    return double(counted) * kHopMs / 1000.0;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(p, 0.0, 1.0) * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - double(below)) * (values[above] - values[below]);
}

std::vector<double> voiced(const std::vector<double>& track) {
    std::vector<double> out;
    for (double hz : track)
        if (hz > 0) out.push_back(hz);
    return out;
}

double semitones(double hz, double referenceHz) {
    return hz > 0 && referenceHz > 0 ? 12.0 * std::log2(hz / referenceHz) : 0.0;
}

namespace {

// A cp1252 letter in lower case.
unsigned char lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// What a lower-case letter is as a vowel: 0 not a vowel, 1 a weak one (i, u,
// y, ü) that glides beside another vowel, 2 a strong one, 3 an accented i or
// u (a nucleus of its own), 4 a nasal ã or õ, which takes a following e or o
// into its diphthong.
int vowelKind(unsigned char c) {
    switch (c) {
        case 'a':
        case 'e':
        case 'o':
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE9:
        case 0xEA:
        case 0xF3:
        case 0xF4:
            return 2;
        case 'i':
        case 'u':
        case 'y':
        case 0xFC:
            return 1;
        case 0xED:
        case 0xFA:
            return 3;
        case 0xE3:
        case 0xF5:
            return 4;
        default:
            return 0;
    }
}

// Nuclei in one run of lower-case vowels; `afterQorG`: the run follows a q or
// a g, whose u before another vowel is only a glide ("qua", "gue").
int nucleiOf(const std::string& run, bool afterQorG) {
    int count = 0;
    unsigned char before = 0;  // the vowel before, 0 at the run's start
    for (size_t i = 0; i < run.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(run[i]);
        const int k = vowelKind(c);
        const int kb = before ? vowelKind(before) : 0;
        if (i == 0 && afterQorG && c == 'u' && run.size() > 1) continue;
        const bool glide = k == 1 && kb != 0;                  // "ai", "ou", "ui", "iu"
        const bool nasal = (c == 'e' || c == 'o') && kb == 4;  // "ão", "õe", "ãe"
        const bool falling = c == 'o' && before == 'a';        // "ao"
        if (!glide && !nasal && !falling) ++count;
        before = c;
    }
    return count;
}

}  // namespace

std::vector<int> wordSyllables(std::string_view text) {
    std::vector<int> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isLetter(static_cast<unsigned char>(text[i]))) ++i;
        int syllables = 0;
        std::string run;
        unsigned char consonant = 0;  // the letter before the current vowel run
        while (i < text.size() && isLetter(static_cast<unsigned char>(text[i]))) {
            const unsigned char c = lower(static_cast<unsigned char>(text[i]));
            if (vowelKind(c)) {
                run += static_cast<char>(c);
            } else {
                if (!run.empty()) syllables += nucleiOf(run, consonant == 'q' || consonant == 'g');
                run.clear();
                consonant = c;
            }
            ++i;
        }
        if (!run.empty()) syllables += nucleiOf(run, consonant == 'q' || consonant == 'g');
        if (syllables > 0) words.push_back(syllables);
    }
    return words;
}

int syllablesOf(std::string_view text) {
    int total = 0;
    for (int n : wordSyllables(text)) total += n;
    return total;
}

namespace {

// The voiced span of a track cut into `slices` equal parts; each part's
// median pitch (0 where a part has no voiced frame).
std::vector<double> sliceMedians(const std::vector<double>& track, int slices) {
    std::vector<double> out(size_t(std::max(slices, 0)), 0.0);
    size_t first = track.size(), last = 0;
    for (size_t i = 0; i < track.size(); ++i)
        if (track[i] > 0) {
            first = std::min(first, i);
            last = i;
        }
    if (slices <= 0 || first > last) return out;
    const double span = double(last + 1 - first);
    for (int s = 0; s < slices; ++s) {
        const size_t from = first + size_t(span * s / slices);
        const size_t to = first + size_t(span * (s + 1) / slices);
        std::vector<double> part(track.begin() + long(from),
                                 track.begin() + long(std::max(to, from + 1)));
        out[size_t(s)] = percentile(voiced(part), 0.5);
    }
    return out;
}

}  // namespace

double questionRise(const std::vector<double>& track, const std::vector<int>& byWord) {
    int total = 0;
    for (int n : byWord) total += n;
    if (total == 0 || byWord.empty()) return 0;
    const std::vector<double> slices = sliceMedians(track, total);
    const int stressed = byWord.back() >= 2 ? total - 2 : total - 1;
    // A question may peak on the stressed syllable or carry its rise on to the end.
    double peak = 0;
    for (size_t k = size_t(stressed); k < slices.size(); ++k) peak = std::max(peak, slices[k]);
    return semitones(peak, percentile(voiced(track), 0.5));
}

double statementFall(const std::vector<double>& track, const std::vector<int>& byWord) {
    int total = 0;
    for (int n : byWord) total += n;
    if (byWord.size() < 2) return 0;
    const std::vector<double> slices = sliceMedians(track, total);
    std::vector<double> words;
    size_t at = 0;
    for (int n : byWord) {
        std::vector<double> mine(slices.begin() + long(at), slices.begin() + long(at + size_t(n)));
        words.push_back(percentile(voiced(mine), 0.5));
        at += size_t(n);
    }
    const double lastWord = words.back();
    words.pop_back();
    return semitones(percentile(voiced(words), 0.5), lastWord);
}

std::vector<size_t> speakerChangesAt(const std::vector<Piece>& pieces, double limitSemitones) {
    std::vector<size_t> at;
    // Each piece against the last one before it that counts; a digit or an
    // unvoiced piece in between does not hide a change of speaker.
    size_t before = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.cellDigit || p.medianHz <= 0) continue;
        if (before < pieces.size() && pieces[before].sentence == p.sentence &&
            std::fabs(semitones(p.medianHz, pieces[before].medianHz)) > limitSemitones)
            at.push_back(i);
        before = i;
    }
    return at;
}

std::vector<Span> placePieces(const std::vector<uint64_t>& pieceStarts,
                              const std::vector<QueuedBlock>& blocks, int deviceRate) {
    std::vector<Span> spans(pieceStarts.size());
    uint64_t playedTo = 0;
    size_t owner = 0;
    for (const QueuedBlock& b : blocks) {
        if (b.reset) {
            playedTo = b.queuedAtFrame;
            for (Span& s : spans)
                if (s.end > playedTo) s.end = std::max(s.begin, playedTo);
            continue;
        }
        while (owner + 1 < pieceStarts.size() && pieceStarts[owner + 1] < b.transcriptBytes)
            ++owner;
        if (pieceStarts.empty() || pieceStarts[owner] >= b.transcriptBytes) continue;
        const uint64_t start = std::max(playedTo, b.queuedAtFrame);
        const uint64_t length = b.rate > 0 ? b.frames * uint64_t(deviceRate) / uint64_t(b.rate) : 0;
        spans[owner].begin = std::min(spans[owner].begin, start);
        spans[owner].end = std::max(spans[owner].end, start + length);
        playedTo = start + length;
    }
    return spans;
}

int speakerChanges(const std::vector<Piece>& pieces, double limitSemitones) {
    return int(speakerChangesAt(pieces, limitSemitones).size());
}

}  // namespace speakers
