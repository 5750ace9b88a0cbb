/*
 * Streams sound to the platform's audio device as blocks and keeps count of those not yet
 * finished. playWavFile reads a file in pieces, playSamples takes memory, and both end in
 * queueSamples, which opens the device, shortens speech in fast mode and hands blocks to
 * queueBlock. One State holds the device, the block count and the options; queueBlock raises the
 * count and waveBlockDone lowers it, so the waits must let the console deliver its messages. The
 * options in force are computed afresh from the lasting set and the live overrides whenever either
 * changes.
 */
#include "sound/wavplay.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/keyboard.h"
#include "console/output.h"
#include "console/window.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/transcript.h"
#include "settings/settings.h"
#include "text/cp1252.h"

namespace sound {

namespace {

// The fields one override holds, with their values.
struct Layer {
    unsigned long id;
    std::vector<std::pair<bool WavOptions::*, bool>> fields;
};

struct State {
    bool started = false;
    WavOptions lasting;
    WavOptions options;         // in force: `lasting` with the layers applied in order
    std::vector<Layer> layers;  // the live overrides, oldest first
    int deviceId = -1;
    std::string deviceName;
    bool deviceOpen = false;
    platform::AudioFormat format;
    int queued = 0;
    int lastBlock = 0;
    uint8_t block[blockSize];
};

State& st() {
    static State s;
    return s;
}

// Starts from the lasting options each time instead of undoing changes. If an override holds
// fastMode and the lasting value becomes false meanwhile, ending the override shows that false,
// not the value from before it.
void applyLayers() {
    State& s = st();
    s.options = s.lasting;
    for (const Layer& layer : s.layers)
        for (const auto& [field, on] : layer.fields) s.options.*field = on;
}

// Ids are never used twice, not even across resetSound, so an override that
// outlives a reset touches nothing.
unsigned long newOverrideId() {
    static unsigned long last = 0;
    return ++last;
}

void closeDevice() {
    State& s = st();
    if (s.deviceOpen) platform::backend().audioClose();
    s.deviceOpen = false;
    s.queued = 0;
}

// Module start: the device named by SAIDADEAUDIO (section TRADUTOR), else the default.
void ensureStarted() {
    State& s = st();
    if (s.started) return;
    s.started = true;
    s.deviceId = -1;
    std::string wanted = settings::readSetting("TRADUTOR", "SAIDADEAUDIO");
    auto trim = [](std::string t) {
        size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    wanted = trim(wanted);
    if (!wanted.empty()) {
        std::vector<std::string> names = platform::backend().audioDevices();
        for (size_t i = 0; i < names.size(); ++i)
            if (strcasecmp(trim(names[i]).c_str(), wanted.c_str()) == 0) {
                s.deviceId = static_cast<int>(i);
                // Keeps the name as the backend lists it, spaces included, because audioOpen gets
                // this name; without a match it stays empty and deviceId stays -1.
                s.deviceName = names[i];
                break;
            }
    }
    console::atConsoleClose(closeDevice);
}

bool keyWaiting() {
    return st().options.stopOnKey && console::keyPressed();
}

int openDevice(int rate, int bits, int channels) {
    State& s = st();
    platform::AudioFormat wanted{rate, bits, channels};
    // A new format waits for the current sound to end; the device itself stays
    // open (reopening it can take longer than the sound) and converts the next blocks.
    if (s.deviceOpen && !(s.format == wanted)) {
        while (wavPlaying()) console::waitAndPump(100);
    } else if (s.deviceOpen) {
        return 0;
    }
    s.format = wanted;
    console::setWaveDoneHandler(waveBlockDone);
    int result = platform::backend().audioOpen(wanted, s.deviceName);
    // After a failed open deviceOpen is false, so the next call tries again even for the same
    // format.
    s.deviceOpen = result == 0;
    return result;
}

// Needs length at most blockSize, the size of s.block. Waits up to 40 times 50 ms, about 2
// seconds, for a place.
bool queueBlock(const uint8_t* data, size_t length) {
    State& s = st();
    for (int i = 0; i < 40 && s.queued >= blockCount; ++i) {
        console::pumpAllMessages();
        console::delayMs(50);
    }
    if (s.queued >= blockCount) return false;  // the device is stuck: drop this piece
    ++s.queued;
    // Block numbers run from 1 to 16 and start again: after 0 comes 1, and after 16, 16 % 16 + 1
    // is 1.
    s.lastBlock = s.lastBlock % blockCount + 1;
    // Short pieces are filled up with silence to 256 bytes: 100 bytes of 8-bit sound get 156 bytes
    // of 128, while 16-bit sound gets zeros.
    size_t size = std::max(length, minimumBlock);
    std::memcpy(s.block, data, length);
    std::memset(s.block + length, s.format.bits == 8 ? 128 : 0, size - length);
    // End a partial 8-bit mono block on silence so that it does not click.
    if (s.format.bits == 8 && s.format.channels == 1 && length != blockSize && length > 0)
        s.block[length - 1] = 128;
    if (!platform::backend().audioQueue(s.block, size, static_cast<uint32_t>(s.lastBlock))) {
        --s.queued;
        return false;
    }
    return true;
}

// One step of the wait for a free block: delayMs(10), except that on a real
// device a key ends the step at once, so its stop is not held up by the step.
void waitForFreeBlock() {
    if (auto nap = platform::backend().napMs) {
        nap(10);
        console::pumpAllMessages();
    } else {
        console::delayMs(10);
    }
}

int queueSamples(const uint8_t* data, size_t length, int rate, int bits, int channels) {
    State& s = st();
    if (s.options.rateBoost) rate = rate * 3 / 2;
    // compressSpeech turns 16-bit samples into 8-bit, so the device must be opened for 8 bits.
    // Stereo is not compressed and keeps its format.
    bool narrow = s.options.fastMode && channels == 1 && bits == 16;
    int result = narrow ? openDevice(rate, 8, 1) : openDevice(rate, bits, channels);
    if (result != 0) return result;
    std::vector<uint8_t> piece;
    for (size_t done = 0; done < length;) {
        while (s.queued >= blockCount) {
            if (keyWaiting()) {
                stopWav();
                return 0;
            }
            waitForFreeBlock();
        }
        if (keyWaiting()) {
            stopWav();
            return 0;
        }
        size_t n = std::min(length - done, blockSize);
        size_t out = n;
        const uint8_t* from = data + done;
        if (s.options.fastMode && channels == 1) {
            piece.assign(from, from + n);
            out = compressSpeech(piece.data(), n, bits, rate);
            from = piece.data();
            // The compressed sound stops wherever its last kept period ends:
            // at the end of the sound, fade its last 3 ms to silence.
            if (done + n == length) {
                const size_t fade = std::min<size_t>(out, static_cast<size_t>(rate) * 3 / 1000);
                for (size_t i = 0; i < fade; ++i) {
                    uint8_t& v = piece[out - fade + i];
                    // At 11025 Hz the fade covers 33 samples: the first keeps 32/33 of its
                    // distance from 128, the last lands on 128 itself.
                    v = static_cast<uint8_t>(128 + (int(v) - 128) * int(fade - 1 - i) / int(fade));
                }
            }
        }
        queueBlock(from, out);
        done += n;
    }
    return 0;
}

bool formatPlayable(const wav::Format& f) {
    return (f.bits == 8 || f.bits == 16) && f.channels >= 1 && f.channels <= 2 && f.rate >= 1000 &&
           f.rate <= 192000;
}

void noteSoundStart(size_t bytes, const wav::Format& f) {
    platform::transcriptEvent("sound", std::to_string(bytes) + " " + std::to_string(f.rate) + " " +
                                           std::to_string(f.bits) + " " +
                                           std::to_string(f.channels));
}

}  // namespace

const WavOptions& wavOptions() {
    return st().options;
}

void setWavOptions(const WavOptions& options) {
    st().lasting = options;
    applyLayers();
}

void setSpeedModes(bool fastMode, bool rateBoost) {
    State& s = st();
    s.lasting.fastMode = fastMode;
    s.lasting.rateBoost = rateBoost;
    applyLayers();
}

// Joins at the back of the list, so on a field that two overrides set the later one wins.
WavOverride::WavOverride() : id_(newOverrideId()) {
    st().layers.push_back({id_, {}});
}

WavOverride::~WavOverride() {
    end();
}

WavOverride& WavOverride::set(bool WavOptions::*field, bool on) {
    State& s = st();
    auto layer =
        std::find_if(s.layers.begin(), s.layers.end(), [&](const Layer& l) { return l.id == id_; });
    if (layer == s.layers.end()) return *this;  // ended
    auto held = std::find_if(layer->fields.begin(), layer->fields.end(),
                             [&](const auto& f) { return f.first == field; });
    if (held == layer->fields.end())
        layer->fields.emplace_back(field, on);
    else
        held->second = on;
    applyLayers();
    return *this;
}

WavOverride& WavOverride::stopOnKey(bool on) {
    return set(&WavOptions::stopOnKey, on);
}
WavOverride& WavOverride::noWait(bool on) {
    return set(&WavOptions::noWait, on);
}
WavOverride& WavOverride::rateBoost(bool on) {
    return set(&WavOptions::rateBoost, on);
}
WavOverride& WavOverride::fastMode(bool on) {
    return set(&WavOptions::fastMode, on);
}

// Finding no layer with this id is fine, which lets the destructor call it again after an early
// end.
void WavOverride::end() {
    State& s = st();
    std::erase_if(s.layers, [&](const Layer& l) { return l.id == id_; });
    applyLayers();
}
int wavDeviceId() {
    ensureStarted();
    return st().deviceId;
}
int queuedBlocks() {
    return st().queued;
}

std::string fastVersionOf(const std::string& path) {
    if (!st().options.fastMode) return {};
    // "sons/a.wav" gives "sons/rapido/a.wav", and "a.wav" without a folder gives "rapido/a.wav".
    // The result stays in cp1252; only the test for the file uses UTF-8.
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    std::string fast = path.substr(0, name) + "rapido/" + path.substr(name);
    return platform::fileExists(text::cp1252ToUtf8(fast)) ? fast : std::string();
}

int playWavFile(const std::string& path) {
    ensureStarted();
    State& s = st();
    if (keyWaiting()) {
        stopWav();
        return 0;
    }
    if (const std::string fast = fastVersionOf(path); !fast.empty()) {
        // With fastMode off the inner call finds no faster version, so it goes no deeper, and it
        // does not compress a recording that is already fast. The override lives until that call
        // returns.
        WavOverride recorded;
        recorded.fastMode(false);
        return playWavFile(fast);
    }
    const std::string file = text::cp1252ToUtf8(path);
    wav::Layout layout;
    std::string error;
    if (!wav::readFileLayout(file, layout, error)) return -1;
    FILE* f = std::fopen(file.c_str(), "rbe");
    if (!f || std::fseek(f, static_cast<long>(layout.dataOffset), SEEK_SET) != 0) {
        if (f) std::fclose(f);
        return -1;
    }
    const wav::Format& fmt = layout.format;
    noteSoundStart(layout.dataBytes, fmt);
    int result = 0;
    std::vector<uint8_t> buffer(blockSize);
    // With 8200 bytes left, a full block would leave 8, so 7936 go first and 264 follow. 7936 and
    // 8192 are both multiples of 4, so neither cuts a 16-bit stereo frame in two.
    for (size_t remaining = layout.dataBytes; remaining > 0;) {
        // Never leave a last piece shorter than 256 bytes.
        size_t piece = remaining > blockSize && remaining < blockSize + minimumBlock
                           ? blockSize - minimumBlock
                           : std::min(remaining, blockSize);
        size_t got = std::fread(buffer.data(), 1, piece, f);
        if (got == 0) {
            result = -1;
            break;
        }
        result = queueSamples(buffer.data(), got, fmt.rate, fmt.bits, fmt.channels);
        if (result != 0) break;
        remaining -= got;
        // A stop by key also makes queueSamples return 0, so the key is asked for again here;
        // otherwise the loop would read on.
        if (keyWaiting()) break;
    }
    std::fclose(f);
    if (layout.truncated && result == 0) result = -1;
    if (!s.options.noWait)
        while (wavPlaying()) console::waitAndPump(100);
    return result;
}

int playSamples(const uint8_t* samples, size_t bytes, const wav::Format& format) {
    ensureStarted();
    if (!formatPlayable(format)) return -1;
    noteSoundStart(bytes, format);
    return queueSamples(samples, bytes, format.rate, format.bits, format.channels);
}

// More than a question: it delivers messages and may stop the sound, so loops that wait on it also
// react to keys.
bool wavPlaying() {
    State& s = st();
    console::pumpAllMessages();
    if ((s.options.stopOnKey && console::keyCount() > 0) || s.queued == 0) stopWav();
    return s.queued > 0;
}

void stopWav() {
    State& s = st();
    if (!s.deviceOpen) return;
    if (s.queued > 0) {
        platform::transcriptEvent("stop");
        platform::backend().audioReset();
    }
    console::pumpAllMessages();
}

void waveBlockDone(uint32_t, uint32_t) {
    State& s = st();
    // The test keeps the count from going below 0 when a report comes after closeDevice has
    // cleared it.
    if (s.queued > 0) --s.queued;
}

// Takes the largest sample in a window as the mark of a pitch period. From mark r it finds the
// next, p1, and the one after, p2, then keeps p1 to p2 and drops what lies between r and p1. With
// marks at 250, 350 and 450, samples 350 to 450 move to 250, w becomes 351 and r 450: 200 samples
// passed, 101 written.
size_t compressSpeech(uint8_t* samples, size_t length, int bits, int rate) {
    if (bits == 16) {
        // Keep the high byte with its sign bit flipped: signed 16-bit to unsigned 8-bit.
        for (size_t i = 0; i < length / 2; ++i) samples[i] = samples[2 * i + 1] ^ 0x80;
        length /= 2;
    }
    // The 16-bit conversion comes before this test, so even a sound too short to shorten comes
    // back as 8-bit.
    if (length < 1000) return length;
    const size_t a = rate == 11025 ? 200 : 800, skip = rate == 11025 ? 80 : 320,
                 width = rate == 11025 ? 50 : 200;
    // First position of the largest sample in [from, from + width]; a window
    // without any sample above 0 keeps `previous`.
    auto peak = [&](size_t from, size_t previous) {
        size_t best = previous;
        uint8_t top = 0;
        for (size_t i = from; i <= from + width && i < length; ++i)
            if (samples[i] > top) {
                top = samples[i];
                best = i;
            }
        return best;
    };
    size_t p0 = a;
    {
        uint8_t top = 0;
        for (size_t i = a; i <= a + skip + width && i < length; ++i)
            if (samples[i] > top) {
                top = samples[i];
                p0 = i;
            }
    }
    size_t r = p0, w = p0;
    // The first test keeps the subtraction from wrapping: 1000 samples are fewer than the 2 * (320
    // + 200) = 1040 of the larger values. The second leaves room for both searches, as p2 is at
    // most r + 2 * (skip + width).
    while (length > 2 * (skip + width) && r < length - 2 * (skip + width)) {
        size_t p1 = peak(r + skip, r);
        size_t p2 = peak(p1 + skip, p1);
        if (p2 <= r) break;  // no progress: flat signal
        std::memmove(samples + w, samples + p1, p2 - p1 + 1);
        w += p2 - p1 + 1;
        r = p2;
    }
    while (w < length && r < length && std::abs(static_cast<int>(samples[w]) - 128) > 20)
        samples[w++] = samples[r++];
    return w;
}

void resetSound() {
    // Must come before the state is replaced: a fresh State says that no device is open, and the
    // backend's would stay open.
    closeDevice();
    st() = State{};
}

}  // namespace sound
