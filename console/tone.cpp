/*
 * Builds a square wave as a WAV image in memory and has the back end loop its samples until
 * stopTone. toneOn records whether playTone's loop really started, so that stopTone ends nothing
 * else.
 */
#include "console/tone.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/transcript.h"

namespace console {

namespace {

// Writes the low byte first whatever the machine's own byte order: 11024 (0x2B10) becomes 10 2B 00
// 00.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool toneOn = false;

// The square wave's two levels, 18 either side of the zero line: a square wave
// so loud sounds as loud as the recorded clips' speech.
constexpr uint8_t kLow = 110, kHigh = 146;

}  // namespace

std::vector<uint8_t> toneImage(int frequency) {
    constexpr int rate = 11025;
    std::vector<uint8_t> image(11071, 128);
    static const uint8_t header[44] = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                                       'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                       1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B, 0,   0,   1,
                                       0,   8,   0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    std::memcpy(image.data(), header, 44);
    // Below 1 the division would fail, and above the rate the period would be 0.
    if (frequency < 1) frequency = 1;
    if (frequency > rate) frequency = rate;
    int period = rate / frequency, half = period / 2;
    int end = 0;
    for (int k = 0;; ++k) {
        // Each start is worked out from k, so rounding does not add up. At 1000 Hz a period is 11
        // samples, yet period 40 starts at 441, not 440; the sample between stays at 128.
        int start = static_cast<int>(static_cast<long long>(k) * rate / frequency);
        if (start > rate - period) break;
        std::memset(image.data() + 44 + start, kLow, static_cast<size_t>(half));
        std::memset(image.data() + 44 + start + half, kHigh, static_cast<size_t>(period - half));
        end = start + period;
    }
    // The last sample returns to the zero line, between the high level before it and the low level
    // where the loop begins again.
    if (end > 0) image[44 + static_cast<size_t>(end) - 1] = 128;
    put32(image.data() + 40, static_cast<uint32_t>(end));
    // The RIFF size leaves out its own first 8 bytes: at 1000 Hz there are 11024 samples, the file
    // has 11068 bytes and this field holds 11060.
    put32(image.data() + 4, static_cast<uint32_t>(end) + 36);
    image.resize(44 + static_cast<size_t>(end));
    return image;
}

void playTone(int frequency) {
    stopTone();
    platform::transcriptEvent("tone", std::to_string(frequency));
    std::vector<uint8_t> image = toneImage(frequency);
    // The back end takes bare samples and a format, so the 44 header bytes are skipped.
    toneOn = platform::backend().loopStart(image.data() + 44, image.size() - 44,
                                           platform::AudioFormat{11025, 8, 1});
}

void stopTone() {
    if (toneOn) platform::backend().loopStop();
    toneOn = false;
}

}  // namespace console
