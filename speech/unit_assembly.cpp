/*
 * Turns a phonetic string into samples gathered in one buffer and passed to the caller's callback
 * as 8 or 16 bits. open must succeed first: it loads and checks the unit index and keeps the
 * sample file open. assemble then takes token after token, plans and resolves its units, and sends
 * each piece through append, which hands the buffer on when a piece would not fit. Fades around
 * silence are made at that hand-over, across the whole buffer, while the short ramps on clips and
 * shortened units are made before they are appended.
 */
#include "speech/unit_assembly.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

#include "diphone/phonetic_tokens.h"
#include "sound/wav.h"

namespace speech {

namespace {

// Samples gathered before the buffer is played.
constexpr size_t kBufferSize = 63956;

int pauseFor(char mark) {
    switch (mark) {
        case ',':
            return 4000;
        case '.':
            return 8000;
        case ';':
            return 6000;
        case ':':
            return 8000;
        default:
            return 0;
    }
}

// Scales the distance from 128, the zero line of unsigned 8-bit sound, not the raw byte: 228 at a
// gain of 0.767 becomes 205.
uint8_t scaled(uint8_t s, double g) {
    return static_cast<uint8_t>(std::lround(128.0 + (static_cast<double>(s) - 128.0) * g));
}

}  // namespace

// Counting from i + 1 gives the last sample a gain of exactly 1 and the first a small one that is
// not zero: with n = 66, about 0.004. n must not be 0.
double silenceEdgeGain(size_t i, size_t n) {
    const double x = (static_cast<double>(i) + 1.0) / static_cast<double>(n);
    return std::pow(10.0, -2.4 * (1.0 - x));
}

std::vector<uint8_t> toUnitFormat(const wav::Format& format, const std::vector<uint8_t>& samples) {
    if (format == wav::packFormat) return samples;
    if ((format.bits != 8 && format.bits != 16) || format.channels < 1 || format.rate <= 0)
        return {};
    // To one channel of floats.
    const size_t width = static_cast<size_t>(format.bits / 8 * format.channels);
    // The integer division drops an incomplete last frame, so the loop below never reads past the
    // end of samples.
    std::vector<double> in(samples.size() / width);
    for (size_t f = 0; f < in.size(); ++f) {
        double sum = 0;
        for (int c = 0; c < format.channels; ++c) {
            const uint8_t* p =
                samples.data() + f * width + static_cast<size_t>(c * format.bits / 8);
            sum += format.bits == 8 ? (p[0] - 128.0) / 128.0
                                    : static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0;
        }
        in[f] = sum / format.channels;
    }
    // Band-limited to the new rate's half and resampled: a Blackman-windowed
    // sinc of 16 zero crossings either side.
    const double step = static_cast<double>(format.rate) / wav::packFormat.rate;
    // The cut-off falls as the step grows, since frequencies above half the new rate would fold
    // back as false tones. From 22050 Hz, step is 2, cutoff 0.475 and reach 34 input samples on
    // either side.
    const double cutoff = 0.95 * std::min(1.0, 1.0 / step);
    const int reach = static_cast<int>(std::ceil(16.0 / cutoff));
    const size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) / step));
    std::vector<uint8_t> out(n);
    for (size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) * step;
        const long centre = static_cast<long>(std::floor(t));
        double sum = 0;
        for (long j = centre - reach + 1; j <= centre + reach; ++j) {
            // Input before the start or after the end counts as silence.
            if (j < 0 || j >= static_cast<long>(in.size())) continue;
            const double x = t - static_cast<double>(j);
            const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / reach) +
                             0.08 * std::cos(2 * std::numbers::pi * x / reach);
            const double a = std::numbers::pi * cutoff * x;
            // The sinc is 1 at its centre, given outright because sin(a) / a would be 0 / 0 there.
            sum += in[static_cast<size_t>(j)] * w * cutoff * (x == 0 ? 1.0 : std::sin(a) / a);
        }
        // The filter can overshoot at loud edges: a sum of 1.05 gives 261, which is held at 255
        // instead of wrapping to 5.
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(128.0 + 127.0 * sum), 0L, 255L));
    }
    return out;
}

std::vector<double> silenceEdgeGains(const uint8_t* data, size_t n, size_t edge) {
    std::vector<double> gains(n, 1.0);
    if (edge == 0) return gains;
    const size_t gap = kSilenceGapSamples;
    size_t i = 0;
    while (i < n) {
        while (i < n && data[i] == 128) ++i;
        if (i >= n) break;
        // A run of sound: up to the last sample before a gap of silence.
        const size_t begin = i;
        size_t last = i;
        // Looks ahead until 55 zero samples in a row have followed last. A shorter stretch, such
        // as a wave crossing the zero line, stays inside the run and is not faded.
        for (; i < n && i - last <= gap; ++i)
            if (data[i] != 128) last = i;
        const size_t end = last + 1;
        for (size_t k = 0; k < edge && begin + k < end; ++k) {
            // Multiplied, not assigned: in a run shorter than two edges the fades overlap and a
            // sample takes both gains.
            gains[begin + k] *= silenceEdgeGain(k, edge);
            gains[end - 1 - k] *= silenceEdgeGain(k, edge);
        }
        i = end;
    }
    return gains;
}

void fadeAtSilence(uint8_t* data, size_t n, size_t edge) {
    // All gains are found before any sample changes, because a faded sample can round to 128 and
    // would then pass for silence.
    const std::vector<double> gains = silenceEdgeGains(data, n, edge);
    for (size_t i = 0; i < n; ++i)
        if (gains[i] != 1.0) data[i] = scaled(data[i], gains[i]);
}

// open joins file names straight onto the folder, so the closing slash is needed.
std::string lettersFolderIn(const std::string& dataRoot) {
    return dataRoot + "/som/letras/";
}

std::string unitFolderIn(const std::string& dataRoot) {
    return dataRoot + "/som/difones/";
}

// The ramps are linear and start at 0 on the outermost sample: one of 32 runs 0, 1/32, up to
// 31/32. A ramp longer than the piece is shortened to it, and where the two overlap both gains
// apply.
void rampEdges(uint8_t* data, size_t n, size_t rampIn, size_t rampOut) {
    rampIn = std::min(rampIn, n);
    rampOut = std::min(rampOut, n);
    auto scale = [](uint8_t s, double g) {
        return static_cast<uint8_t>(std::lround(128.0 + (static_cast<double>(s) - 128.0) * g));
    };
    for (size_t i = 0; i < rampIn; ++i)
        data[i] = scale(data[i], static_cast<double>(i) / static_cast<double>(rampIn));
    for (size_t i = 0; i < rampOut; ++i)
        data[n - 1 - i] =
            scale(data[n - 1 - i], static_cast<double>(i) / static_cast<double>(rampOut));
}

UnitAssembler::~UnitAssembler() {
    close();
}

bool UnitAssembler::open(const std::string& letterFolder, const std::string& unitFolder) {
    close();
    letters_ = letterFolder;
    openError_.clear();
    openWarnings_.clear();
    std::string remainder;
    if (!diphone::readDiphoneIndex(unitFolder + "DIFONES2.IND", index_, openError_, &remainder))
        return false;
    if (!remainder.empty()) openWarnings_.push_back(remainder);
    std::sort(index_.begin(), index_.end(),
              [](const diphone::DiphoneIndexEntry& a, const diphone::DiphoneIndexEntry& b) {
                  return diphone::diphoneNameLess(a.name, b.name);
              });
    const std::string sampleFile = unitFolder + "DIFONES2.DIF";
    samples_ = std::fopen(sampleFile.c_str(), "rbe");
    if (!samples_) {
        openError_ = sampleFile + ": " + std::strerror(errno);
        index_.clear();
        return false;
    }
    // A sample file cut short would leave units that read past its end.
    long size = -1;
    if (std::fseek(samples_, 0, SEEK_END) == 0) size = std::ftell(samples_);
    uint64_t indexed = 0;
    for (const diphone::DiphoneIndexEntry& e : index_) {
        // Summed in 64 bits so that a large offset cannot wrap round and pass the test. A size
        // that could not be found (-1) fails at the first entry.
        if (size < 0 || uint64_t(e.offset) + e.length > uint64_t(size)) {
            // The message is built before close(), which clears index_ and with it the entry e
            // refers to; close() leaves openError_ as it is.
            openError_ = sampleFile + ": shorter than the index says (unit " + e.name + ")";
            close();
            return false;
        }
        // The entries are in name order, not file order, so the furthest end needs a maximum.
        indexed = std::max(indexed, uint64_t(e.offset) + e.length);
    }
    // The units fill the sample file: an index that stops short of its end was
    // cut at a record boundary. The units it kept still play.
    if (indexed < uint64_t(size))
        openWarnings_.push_back(unitFolder + "DIFONES2.IND: cut short, it indexes " +
                                std::to_string(indexed) + " of the " + std::to_string(size) +
                                " bytes of DIFONES2.DIF");
    buffer_.assign(kBufferSize, 128);
    fill_ = 0;
    return true;
}

// May be called when nothing is open, as open and the destructor do. The emptied buffer_ also
// makes assemble return at once.
void UnitAssembler::close() {
    if (samples_) std::fclose(samples_);
    samples_ = nullptr;
    index_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    fill_ = 0;
}

void UnitAssembler::flushBuffer(bool more) {
    if (fill_ == 0) return;
    // Both ends of a buffer meet silence: before the phrase, after it, and
    // while a full buffer is heard out before the next one starts.
    if (wide_) {
        // The fades in 16 bits: in 8 they would step from silence to the
        // smallest level the samples have, loud against a quiet word.
        const std::vector<double> gains = silenceEdgeGains(buffer_.data(), fill_, silenceEdge_);
        // Two bytes a sample, so with wide output the callback's size is a count of bytes, twice
        // the number of samples.
        wideBuffer_.resize(2 * fill_);
        for (size_t i = 0; i < fill_; ++i) {
            const long v = std::lround((buffer_[i] - 128.0) * 256.0 * gains[i]);
            const uint16_t u =
                static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768L, 32767L)));
            // Low byte first, as 16-bit PCM in a WAV file has it: -256 is 0xff00 and goes out as
            // 00, ff.
            wideBuffer_[2 * i] = static_cast<uint8_t>(u & 0xff);
            wideBuffer_[2 * i + 1] = static_cast<uint8_t>(u >> 8);
        }
        if (flush_) (*flush_)(wideBuffer_.data(), wideBuffer_.size(), names_, more);
    } else {
        fadeAtSilence(buffer_.data(), fill_, silenceEdge_);
        if (flush_) (*flush_)(buffer_.data(), fill_, names_, more);
    }
    // Counted in samples for both output widths, which keeps joins_ in samples too.
    flushedBefore_ += fill_;
    fill_ = 0;
    names_.clear();
}

void UnitAssembler::append(const uint8_t* data, size_t n) {
    n = std::min(n, kBufferSize - 1);  // more than a whole buffer is cut to one
    // A piece is not split between buffers: with 63900 samples held, one of 100 would pass the
    // limit, so the buffer is handed on and the piece starts the next.
    if (fill_ + n >= kBufferSize) flushBuffer(true);
    const size_t at = flushedBefore_ + fill_;
    // The phrase's start is no join, and an empty piece does not record the same place twice.
    if (at > 0 && (joins_.empty() || joins_.back() != at)) joins_.push_back(at);
    std::memcpy(buffer_.data() + fill_, data, n);
    fill_ += n;
}

// Works in whole blocks of 100: 250 gives 200 samples, and anything below 100 gives none. One
// block is already longer than kSilenceGapSamples, so the sound around it gets faded. Each block
// goes through append and can record a join of its own.
void UnitAssembler::appendSilence(int bytes) {
    static const std::vector<uint8_t> silence(100, 128);
    for (int i = 0; i < bytes / 100; ++i) append(silence.data(), 100);
}

void UnitAssembler::appendNoise() {
    std::uniform_int_distribution<int> noise(0, 79);
    uint8_t burst[300];
    // Values run from 88 to 167, noise about evenly spread around the zero line.
    for (uint8_t& b : burst) b = static_cast<uint8_t>(88 + noise(random_));
    rampEdges(burst, sizeof burst, ramp_, ramp_);
    append(burst, sizeof burst);
    // Named after append, which may hand on the old buffer and clear names_; named earlier, the
    // burst would be listed with the wrong buffer.
    names_.push_back("*");
}

// A letter clip's samples, in the buffer's format.
bool UnitAssembler::readLetterClip(const std::string& name, std::vector<uint8_t>& samples) const {
    wav::Format format;
    std::string error;
    std::vector<uint8_t> recorded;
    if (!wav::readFile(letters_ + name + ".wav", format, recorded, error)) return false;
    samples = toUnitFormat(format, recorded);
    // Empty means either a clip without samples or a format toUnitFormat refuses.
    return !samples.empty();
}

bool UnitAssembler::appendLetterClip(const std::string& name) {
    std::vector<uint8_t> data;
    if (!readLetterClip(name, data)) return false;
    // Clips come from another voice and need not start or end on the zero line.
    rampEdges(data.data(), data.size(), ramp_, ramp_);
    append(data.data(), std::min(data.size(), kBufferSize));
    names_.push_back(name);
    return true;
}

// Reads the file's layout, not its samples, and asks for at least one whole frame: 4 bytes in
// 16-bit stereo.
bool UnitAssembler::letterClipPlayable(const std::string& name) const {
    wav::Layout layout;
    std::string error;
    return wav::readFileLayout(letters_ + name + ".wav", layout, error) &&
           layout.dataBytes >= static_cast<size_t>(layout.format.bits / 8 * layout.format.channels);
}

bool UnitAssembler::appendDiphone(const std::string& name, bool stressed, double factor) {
    const diphone::DiphoneIndexEntry* e = diphone::findDiphone(index_, diphone::unitKey(name));
    if (!e) return false;
    int length = e->length;
    // Stressed units and those whose key has one or two characters keep their full length. With a
    // cut of 400 and a minimum of 200, a unit of 1500 bytes keeps 1100, one of 500 keeps 200 and
    // one of 150 stays whole.
    if (!stressed && diphone::unitKey(name).size() > 2) {
        length = e->length - timing_.cut;
        if (length < timing_.minimumKept) length = std::min<int>(e->length, timing_.minimumKept);
    }
    const int bytes = static_cast<int>(std::max(0, length) * factor);
    // The unit exists but is cut to nothing: this counts as success and adds neither sound nor
    // name.
    if (bytes <= 0) return true;
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    size_t got = 0;
    if (std::fseek(samples_, static_cast<long>(e->offset), SEEK_SET) == 0)
        got = std::fread(data.data(), 1, data.size(), samples_);
    if (unitGain_ != 1.0)
        for (size_t i = 0; i < got; ++i) data[i] = scaled(data[i], unitGain_);
    // A unit ended early stops mid-wave: fade its last few milliseconds out.
    if (got > 0 && got < e->length) rampEdges(data.data(), got, 0, ramp_);
    if (got > 0) append(data.data(), got);
    names_.push_back(diphone::unitKey(name));
    return true;
}

void UnitAssembler::playUnits(const std::vector<diphone::PlannedUnit>& planned) {
    // A leading "_" marks a letter clip; other names are looked up in the database. The same test
    // picks the append call below.
    auto exists = [&](const std::string& name) {
        return name[0] == '_' ? letterClipPlayable(name)
                              : diphone::findDiphone(index_, diphone::unitKey(name)) != nullptr;
    };
    std::vector<diphone::ResolvedUnit> resolved;
    for (const diphone::PlannedUnit& u : planned) {
        resolved.clear();
        diphone::resolveUnit(u.name, u.stressed, u.factor, exists, resolved, u.wordFinal);
        for (const diphone::ResolvedUnit& r : resolved) {
            if (r.kind == diphone::ResolvedUnit::Noise)
                appendNoise();
            else if (r.kind == diphone::ResolvedUnit::Found && r.name[0] == '_')
                appendLetterClip(r.name);
            else if (r.kind == diphone::ResolvedUnit::Found)
                appendDiphone(r.name, r.stressed, r.factor);
        }
    }
}

void UnitAssembler::assemble(std::string_view phonetic, const Flush& flush) {
    if (buffer_.empty() || !samples_) return;
    // Points at the caller's function, so it holds only until this call returns; append reaches it
    // through flushBuffer in mid-phrase.
    flush_ = &flush;
    fill_ = 0;
    flushedBefore_ = 0;
    names_.clear();
    joins_.clear();
    // Declared outside the loop so that it lasts from token to token until one opens a new group.
    bool stressed = false;
    std::vector<diphone::PlannedUnit> planned;
    for (size_t pos = 0; pos < phonetic.size();) {
        diphone::PhoneticToken token = diphone::nextPhoneticToken(phonetic, pos);
        if (token.opensGroup) stressed = false;
        if (token.pauseMark) {
            appendSilence(pauseFor(token.pauseMark));
        } else {
            planned.clear();
            diphone::planToken(token.text, 1.0, stressed, planned);
            if (diphone::lastVoicedTokenOfWord(phonetic, pos)) diphone::markWordFinal(planned);
            playUnits(planned);
        }
        // No gap follows the last token or one that ended on a space. A pause mark can get one
        // too: a comma then gives 4100 samples with the default timing.
        if (pos < phonetic.size() && phonetic[pos - 1] != ' ') appendSilence(timing_.wordGap);
    }
    flushBuffer(false);
    flush_ = nullptr;
}

}  // namespace speech
