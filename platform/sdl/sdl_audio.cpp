// The SDL sound output: one device, its converters and the looping tone, the
// thread that opens it, and the watch for a device that stopped or went away.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <numbers>
#include <thread>

#include "platform/sdl/sdl_probe.h"
#include "platform/sdl/sdl_video.h"
#include "text/cp1252.h"

namespace platform {
namespace sdl {

namespace {

// Audio: one device, opened at the rate it prefers with a period of about 5 ms,
// so that a new sound or a stop reaches it within one period. Blocks keep the
// format the program gave them; the callback, on SDL's audio thread, converts
// them on the way with an SDL_AudioStream and, for each block whose last sample
// it has written, pushes an event that the program's thread handles as the
// block's completion.
constexpr int fallbackRate = 48000;  // when the device does not say what it prefers

int periodFor(int rate) {
    return std::max(64, rate / 200);  // 5 ms
}

struct AudioBlock {
    std::vector<uint8_t> data;  // samples in the source format
    uint32_t id = 0;
    bool fed = false;       // given to the converter
    uint64_t endFrame = 0;  // device frames out of the converter once its last sample is
};

// After the device is lost or fails to open, how long sounds go unheard before
// the default device is tried again (sounds in between are dropped at once).
constexpr uint64_t reopenAfterUs = 1000000;
// How long sound may wait on a device whose callback has stopped being called
// (its sound server stopped, not gone, which SDL does not report) before that
// sound counts as played.
constexpr uint64_t stallAfterUs = 1000000;
// A stop does not end the sound on a step: what the device was about to play
// fades out over this long, and the next sound starts after it.
constexpr int stopFadeMs = 5;
// The looping tone swells in and dies away over this long.
constexpr int loopEdgeMs = 6;
// After this long with nothing to play the device is closed, so an idle
// program costs neither itself nor the sound server a wake-up every period;
// the next sound opens it again.
constexpr int idleCloseMs = 5000;

struct Audio {
    std::mutex lock;
    // The default device is opened by a thread started with the event queue,
    // so the first sound does not wait for the sound server.
    std::thread opener;
    bool openerStarted = false;
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    // The device the program asks for, UTF-8, empty for the default one (which
    // stands in when the named one cannot be opened).
    std::string wantedName;
    bool formatKnown = false;  // `source` holds the format the program last asked for
    uint64_t nextOpenTry = 0;  // monotonic microseconds; 0: an open may be tried now
    SDL_AudioSpec spec{};      // what the device plays
    int frameBytes = 2;
    // The current source format and its conversion to the device's (under lock).
    AudioFormat source;
    SDL_AudioStream* converter = nullptr;
    bool flushed = false;          // the converter was told no more input follows
    uint64_t framesIn = 0;         // source frames given to it since it was last cleared
    uint64_t framesOut = 0;        // device frames taken from it since then
    uint64_t soundEndFrame = 0;    // framesOut once the last block given to it is out
    std::vector<uint8_t> pushOut;  // source-format silence that flushes the resampler
    std::deque<AudioBlock> blocks;
    // The fade of the sound a stop dropped, in the device's format (16-bit
    // only), and how much of it the callback has mixed in.
    std::vector<int16_t> stopFade;
    size_t stopFadePos = 0;
    std::atomic<uint64_t> framesWritten{0};  // every frame the callback wrote, sound or silence
    std::atomic<uint64_t> resetFrame{0};     // framesWritten when the last reset dropped sound
    // Each open gets a new number, handed to its callback: a device left open
    // because closing it would block (see `stalled`) writes only silence.
    uintptr_t generation = 0;
    // Devices so left open, closed once their callback runs again (their
    // server went on); the callback names itself in `strayWrote`.
    struct GivenUp {
        SDL_AudioDeviceID device;
        uintptr_t generation;
    };
    std::vector<GivenUp> givenUp;  // the program's thread only
    std::atomic<uintptr_t> strayWrote{0};
    // The callback stopped while sound waited: sounds are dropped at once until
    // it writes again. Closing such a device would wait for it for ever, so it
    // is left open when another one is wanted.
    bool stalled = false;
    uint64_t openedAtFrames = 0;  // framesWritten when the device opened
    // Frames the callback has written in a row with nothing to play, and
    // whether it has told the program's thread that the device may close.
    uint64_t silentFrames = 0;
    bool idleReported = false;
    // Closed after a stretch of silence (not lost): the next block opens the
    // device again, with that block already waiting for its first callback.
    bool idle = false;
    std::atomic<bool> stayOpen{false};  // a recording that must stay one file
    uint64_t opens = 0;                 // devices opened so far
    uint64_t watchedFrames = 0;         // framesWritten when the program last looked
    uint64_t watchedSinceUs = 0;        // since when it has stayed so while sound waited
    // A looping tone, mixed into the device's output through its own
    // converter, so it starts and stops within a period like any sound.
    std::vector<uint8_t> loop;
    size_t loopPos = 0;
    SDL_AudioStream* loopConverter = nullptr;
    std::vector<Uint8> loopMix;  // one period of converted tone, sized before it starts
    // The tone swells in over its first frames and, once stopped, dies away
    // over as many before it goes: frames of its envelope so far.
    size_t loopFrames = 0;
    bool loopStopping = false;
    size_t loopStopFrames = 0;
    // Latency probe: when the callback first played queued samples, first
    // wrote a sample of at least -40 dB of full scale, and first played a whole
    // buffer of silence, since the probe was armed.
    std::atomic<bool> probeArmed{false};
    std::atomic<uint64_t> probeFirstSampleUs{0}, probeAudibleUs{0}, probeSilenceUs{0};
};

uint64_t monotonicMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

// Never destroyed: SDL's audio thread may still call back while the process exits.
Audio& audio() {
    static Audio* a = new Audio;
    return *a;
}

constexpr uint64_t resamplerReach = 16;

int sourceFrameBytes(const AudioFormat& f) {
    return std::max(1, f.bits / 8 * f.channels);
}

// The callback's part, under the lock: writes up to `len` bytes of converted
// sound and collects the blocks it has finished.
int fillFromBlocks(Audio& a, Uint8* stream, int len, uint32_t* finished, int& finishedCount,
                   int finishedMax) {
    auto finishFed = [&](bool all) {
        while (!a.blocks.empty() && a.blocks.front().fed && finishedCount < finishedMax &&
               (all || a.blocks.front().endFrame <= a.framesOut)) {
            finished[finishedCount++] = a.blocks.front().id;
            a.blocks.pop_front();
        }
    };
    int filled = 0;
    while (filled < len && a.converter) {
        // A new block after a flushed sound whose last sample is out: the
        // silence that pushed that sound out need not be played first.
        if (a.flushed && a.framesOut >= a.soundEndFrame &&
            std::any_of(a.blocks.begin(), a.blocks.end(),
                        [](const AudioBlock& b) { return !b.fed; }))
            SDL_AudioStreamClear(a.converter);
        int got = SDL_AudioStreamGet(a.converter, stream + filled, len - filled);
        if (got > 0) {
            filled += got;
            a.framesOut += static_cast<uint64_t>(got / a.frameBytes);
            continue;
        }
        if (a.flushed) {
            // Drained after a flush: everything given to it has been played.
            finishFed(true);
            SDL_AudioStreamClear(a.converter);
            a.flushed = false;
            a.framesIn = a.framesOut = 0;
        }
        auto next = std::find_if(a.blocks.begin(), a.blocks.end(),
                                 [](const AudioBlock& b) { return !b.fed; });
        if (next != a.blocks.end()) {
            SDL_AudioStreamPut(a.converter, next->data.data(), static_cast<int>(next->data.size()));
            a.framesIn += next->data.size() / static_cast<size_t>(sourceFrameBytes(a.source));
            // Its last sample, and the resampler's ring after it (its filter
            // reaches five source frames on either side; a margin beyond that).
            next->endFrame = (a.framesIn + resamplerReach) * static_cast<uint64_t>(a.spec.freq) /
                             static_cast<uint64_t>(a.source.rate);
            next->fed = true;
            a.soundEndFrame = next->endFrame;
            continue;
        }
        if (a.framesIn == 0) break;
        // Nothing more is queued: the converter must give out what it holds
        // back for the resampler. SDL 2.26's flush alone drops that part when
        // the input came in large pieces, so silence pushes it out first.
        SDL_AudioStreamPut(a.converter, a.pushOut.data(), static_cast<int>(a.pushOut.size()));
        SDL_AudioStreamFlush(a.converter);
        a.flushed = true;
    }
    finishFed(false);
    return filled;
}

// Gain of frame i of an n-frame swell from silence: equal steps in dB, 48 dB
// over the swell, so its first millisecond stays far below the tone.
double edgeGain(size_t i, size_t n) {
    return std::pow(10.0, -2.4 * (1.0 - static_cast<double>(i + 1) / static_cast<double>(n)));
}

// Adds the looping tone to a period of 16-bit output, under the lock.
void mixLoop(Audio& a, Uint8* stream, int len) {
    if (!a.loopConverter || a.loop.empty() || a.spec.format != AUDIO_S16SYS) return;
    len = std::min(len, static_cast<int>(a.loopMix.size()));
    while (SDL_AudioStreamAvailable(a.loopConverter) < len) {
        const size_t piece = std::min<size_t>(a.loop.size() - a.loopPos, 256);
        if (SDL_AudioStreamPut(a.loopConverter, a.loop.data() + a.loopPos,
                               static_cast<int>(piece)) != 0)
            return;
        a.loopPos = (a.loopPos + piece) % a.loop.size();
    }
    const int got = SDL_AudioStreamGet(a.loopConverter, a.loopMix.data(), len);
    const size_t edge = static_cast<size_t>(a.spec.freq) * loopEdgeMs / 1000;
    const size_t channels = std::max<size_t>(1, a.spec.channels);
    for (int i = 0; i + 1 < got; i += 2) {
        int16_t sound, tone;
        std::memcpy(&sound, stream + i, 2);
        std::memcpy(&tone, a.loopMix.data() + i, 2);
        const size_t frame = static_cast<size_t>(i / 2) / channels;
        double g = 1.0;
        if (a.loopFrames + frame < edge) g = edgeGain(a.loopFrames + frame, edge);
        if (a.loopStopping)
            g *= a.loopStopFrames + frame < edge
                     ? edgeGain(edge - 1 - (a.loopStopFrames + frame), edge)
                     : 0.0;
        tone = static_cast<int16_t>(std::lround(tone * g));
        const int sum = std::clamp(sound + tone, -32768, 32767);
        const int16_t mixed = static_cast<int16_t>(sum);
        std::memcpy(stream + i, &mixed, 2);
    }
    const size_t frames = static_cast<size_t>(got / 2) / channels;
    a.loopFrames += frames;
    if (a.loopStopping) {
        a.loopStopFrames += frames;
        if (a.loopStopFrames >= edge) a.loop.clear();  // died away: silent from now on
    }
}

// Adds what is left of a stop's fade to a period of 16-bit output, under the lock.
void mixStopFade(Audio& a, Uint8* stream, int len) {
    if (a.stopFadePos >= a.stopFade.size()) return;
    const size_t samples = static_cast<size_t>(len) / 2;
    for (size_t i = 0; i < samples && a.stopFadePos < a.stopFade.size(); ++i) {
        int16_t sound;
        std::memcpy(&sound, stream + 2 * i, 2);
        const int sum = std::clamp(sound + a.stopFade[a.stopFadePos++], -32768, 32767);
        const int16_t mixed = static_cast<int16_t>(sum);
        std::memcpy(stream + 2 * i, &mixed, 2);
    }
    if (a.stopFadePos >= a.stopFade.size()) {
        a.stopFade.clear();
        a.stopFadePos = 0;
    }
}

// Whether a period of 16-bit output holds a sample a listener hears: at
// least -40 dB of full scale.
bool holdsAudible(const Uint8* stream, int len) {
    constexpr int audible = 328;
    for (int i = 0; i + 1 < len; i += 2) {
        int16_t v;
        std::memcpy(&v, stream + i, 2);
        if (v >= audible || v <= -audible) return true;
    }
    return false;
}

void audioCallback(void* generation, Uint8* stream, int len) {
    Audio& a = audio();
    uint32_t finished[64];  // no allocation on the audio thread for the reports
    int finishedCount = 0;
    int filled = 0;
    bool reportIdle = false;
    bool audible = false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (reinterpret_cast<uintptr_t>(generation) != a.generation) {
            // A device given up for another: it must not take the new one's sound.
            std::memset(stream, 0, static_cast<size_t>(len));
            a.strayWrote = reinterpret_cast<uintptr_t>(generation);
            return;
        }
        // The sound after a stop waits for the stop's fade to reach silence,
        // so the cut is heard as a fade and the next answer as its own onset.
        int held = 0;
        if (a.spec.format == AUDIO_S16SYS && a.stopFadePos < a.stopFade.size()) {
            const int left = static_cast<int>((a.stopFade.size() - a.stopFadePos) * 2);
            held = std::min(len, left / a.frameBytes * a.frameBytes);
            std::memset(stream, 0, static_cast<size_t>(held));
        }
        filled = fillFromBlocks(a, stream + held, len - held, finished, finishedCount, 64);
        if (held + filled < len)
            std::memset(stream + held + filled, a.spec.silence,
                        static_cast<size_t>(len - held - filled));
        const bool sounding = held > 0 || filled > 0 || !a.blocks.empty() ||
                              a.stopFadePos < a.stopFade.size() || !a.loop.empty();
        if (a.spec.format == AUDIO_S16SYS) mixStopFade(a, stream, len);
        mixLoop(a, stream, len);
        const uint64_t frames = static_cast<uint64_t>(len / a.frameBytes);
        a.framesWritten += frames;
        if (sounding) {
            a.silentFrames = 0;
            a.idleReported = false;
        } else {
            a.silentFrames += frames;
            if (!a.idleReported && !a.stayOpen &&
                a.silentFrames >= static_cast<uint64_t>(a.spec.freq) * idleCloseMs / 1000) {
                a.idleReported = true;
                reportIdle = true;
            }
        }
        if (a.probeArmed && a.probeAudibleUs == 0 && a.spec.format == AUDIO_S16SYS)
            audible = holdsAudible(stream, len);
    }
    if (a.probeArmed) {
        uint64_t expected = 0;
        if (filled > 0) a.probeFirstSampleUs.compare_exchange_strong(expected, monotonicMicros());
        expected = 0;
        if (filled == 0) a.probeSilenceUs.compare_exchange_strong(expected, monotonicMicros());
        expected = 0;
        if (audible) a.probeAudibleUs.compare_exchange_strong(expected, monotonicMicros());
    }
    for (int i = 0; i < finishedCount; ++i) postAudioDone(finished[i]);
    if (reportIdle) postAudioIdle();
}

// The rate the device plays without converting, when SDL can tell.
int preferredRate(const std::string& utf8Name) {
    SDL_AudioSpec preferred{};
    int found = -1;
    if (utf8Name.empty()) {
        char* name = nullptr;
        found = SDL_GetDefaultAudioInfo(&name, &preferred, 0);
        SDL_free(name);
    } else {
        for (int i = 0, n = SDL_GetNumAudioDevices(0); i < n && found != 0; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            if (name && utf8Name == name) found = SDL_GetAudioDeviceSpec(i, 0, &preferred);
        }
    }
    if (found != 0 || preferred.freq < 8000 || preferred.freq > 192000) return fallbackRate;
    return preferred.freq;
}

// Opens a device and, unless `start` is false (the caller starts it once its
// first sound is in place), starts its callback.
bool openPhysical(Audio& a, const std::string& utf8Name, bool start = true) {
    SDL_AudioSpec want{};
    want.freq = preferredRate(utf8Name);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(periodFor(want.freq));
    want.callback = audioCallback;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        want.userdata = reinterpret_cast<void*>(++a.generation);
    }
    SDL_AudioSpec have{};
    // The rate may follow the device; the rest SDL converts if it must.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(utf8Name.empty() ? nullptr : utf8Name.c_str(), 0,
                                                   &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) return false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        a.device = device;
        a.spec = have;
        a.frameBytes = SDL_AUDIO_BITSIZE(have.format) / 8 * have.channels;
        a.stalled = false;
        a.idle = false;
        a.silentFrames = 0;
        a.idleReported = false;
        ++a.opens;
        a.openedAtFrames = a.framesWritten.load();
        a.watchedFrames = a.openedAtFrames;
        a.watchedSinceUs = monotonicMicros();
    }
    if (start) SDL_PauseAudioDevice(device, 0);
    return true;
}

}  // namespace

// Runs once the event queue exists: the audio thread's completions need it.
void startAudioOpener() {
    Audio& a = audio();
    if (a.openerStarted) return;
    a.openerStarted = true;
    a.opener = std::thread([] {
        Audio& b = audio();
        b.initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (b.initialised) openPhysical(b, "");
    });
}

namespace {

bool ensureAudio() {
    Audio& a = audio();
    ensureEvents();
    if (!a.openerStarted) {
        a.openerStarted = true;
        a.initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (a.opener.joinable()) a.opener.join();
    return a.initialised;
}
}  // namespace

std::vector<std::string> sdlAudioDevices() {
    std::vector<std::string> names;
    if (!ensureAudio()) return names;
    int n = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.push_back(name ? text::utf8ToCp1252(name) : std::string());
    }
    return names;
}

namespace {

// Under the lock, before a stop clears the converter: the next few
// milliseconds it would have played (from the blocks not yet given to it if it
// holds too little), faded to silence, become the stop's fade. A fade still
// playing from an earlier stop goes on beneath it.
void captureStopFade(Audio& a, std::deque<AudioBlock>& dropped) {
    if (!a.converter || a.spec.format != AUDIO_S16SYS || dropped.empty()) return;
    const int wanted = a.spec.freq * stopFadeMs / 1000 * a.frameBytes;
    for (AudioBlock& b : dropped) {
        if (SDL_AudioStreamAvailable(a.converter) >= wanted) break;
        if (b.fed) continue;
        SDL_AudioStreamPut(a.converter, b.data.data(), static_cast<int>(b.data.size()));
        b.fed = true;
        a.framesIn += b.data.size() / static_cast<size_t>(sourceFrameBytes(a.source));
    }
    if (SDL_AudioStreamAvailable(a.converter) < wanted && a.framesIn > 0 && !a.flushed) {
        SDL_AudioStreamPut(a.converter, a.pushOut.data(), static_cast<int>(a.pushOut.size()));
        SDL_AudioStreamFlush(a.converter);
    }
    std::vector<int16_t> tail(static_cast<size_t>(wanted) / 2);
    const int got = std::max(0, SDL_AudioStreamGet(a.converter, tail.data(), wanted));
    tail.resize(static_cast<size_t>(got) / 2);
    const size_t channels = std::max<size_t>(1, a.spec.channels);
    const size_t frames = tail.size() / channels;
    for (size_t f = 0; f < frames; ++f) {
        // Raised cosine from the sound's level down to nothing.
        const double g = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(f + 1) /
                                              static_cast<double>(frames));
        for (size_t c = 0; c < channels; ++c) {
            int16_t& v = tail[f * channels + c];
            v = static_cast<int16_t>(std::lround(v * g));
        }
    }
    for (size_t i = a.stopFadePos; i < a.stopFade.size(); ++i) {
        const size_t k = i - a.stopFadePos;
        if (k >= tail.size()) tail.push_back(0);
        tail[k] = static_cast<int16_t>(std::clamp(tail[k] + a.stopFade[i], -32768, 32767));
    }
    a.stopFade = std::move(tail);
    a.stopFadePos = 0;
}

}  // namespace

void sdlAudioReset() {
    Audio& a = audio();
    std::deque<AudioBlock> dropped;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        dropped.swap(a.blocks);
        captureStopFade(a, dropped);
        // What the converter holds back is dropped with the blocks.
        if (a.converter) SDL_AudioStreamClear(a.converter);
        a.flushed = false;
        a.framesIn = a.framesOut = 0;
        if (!dropped.empty()) a.resetFrame = a.framesWritten.load();
    }
    for (const AudioBlock& b : dropped) queueAudioDone(b.id);
}

namespace {

void closePhysical(Audio& a) {
    sdlAudioReset();
    // A stalled device is left open: its callback, once it runs again, sees
    // that it is no longer the program's, and the device is closed then.
    if (a.device && !a.stalled) SDL_CloseAudioDevice(a.device);
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.stalled) a.givenUp.push_back({a.device, a.generation++});
    a.stalled = false;
    a.device = 0;
    if (a.converter) SDL_FreeAudioStream(a.converter);
    a.converter = nullptr;
    a.stopFade.clear();  // nothing plays on a closed device
    a.stopFadePos = 0;
    // A tone converted for the closed device stops with it.
    a.loop.clear();
    if (a.loopConverter) SDL_FreeAudioStream(a.loopConverter);
    a.loopConverter = nullptr;
    a.loopStopping = false;
}

// Opens the named device, else the default one. After a failure, or after the
// device was lost, no open is tried for a while: a machine without sound does
// not pay an open for every sound, and sound comes back once a device does.
bool openAgain(Audio& a, const std::string& utf8Name, bool start = true) {
    const uint64_t now = monotonicMicros();
    if (now < a.nextOpenTry) return false;
    if (openPhysical(a, utf8Name, start) || (!utf8Name.empty() && openPhysical(a, "", start))) {
        a.nextOpenTry = 0;
        return true;
    }
    a.nextOpenTry = now + reopenAfterUs;
    return false;
}

// The converter from `format` to the device's, under the lock.
bool makeConverter(Audio& a, const AudioFormat& format) {
    if (a.converter) SDL_FreeAudioStream(a.converter);
    a.converter = SDL_NewAudioStream(format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8,
                                     static_cast<Uint8>(format.channels), format.rate,
                                     a.spec.format, a.spec.channels, a.spec.freq);
    a.source = format;
    a.formatKnown = true;
    // Twice the resampler's padding (512 frames, scaled when the rate falls) of silence.
    const int padding = 512 * std::max(1, (format.rate + a.spec.freq - 1) / a.spec.freq);
    a.pushOut.assign(static_cast<size_t>(2 * padding * sourceFrameBytes(format)),
                     format.bits == 16 ? 0 : 128);
    a.flushed = false;
    a.framesIn = a.framesOut = 0;
    return a.converter != nullptr;
}

}  // namespace

// SDL reported a device gone (unplugged, its sound server ended). What was
// queued on it counts as played, so nothing waits for a device that is gone;
// the next sound after a while opens the default device again.
void audioDeviceLost(SDL_AudioDeviceID which) {
    Audio& a = audio();
    if (which == 0 || which != a.device) return;
    closePhysical(a);
    a.nextOpenTry = monotonicMicros() + reopenAfterUs;
}

// The callback has written nothing but silence for a while: unless a sound
// began since, the device closes until the next one. Its last periods were
// silent, so the stream ends without a click.
void audioIdle() {
    Audio& a = audio();
    if (!a.device || a.stalled) return;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (!a.idleReported || !a.blocks.empty() || !a.loop.empty() ||
            a.stopFadePos < a.stopFade.size())
            return;
    }
    closePhysical(a);
    a.idle = true;
}

namespace {

// The first sound after the device was closed for silence. The block waits in
// the queue, with a converter to the device's last format, before the device
// opens, so the first period it plays already carries the sound.
bool resumeWith(Audio& a, AudioBlock block) {
    const SDL_AudioSpec last = a.spec;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (!makeConverter(a, a.source)) return false;
        a.blocks.push_back(std::move(block));
    }
    if (!openAgain(a, a.wantedName, false)) {
        // From now on as a device that could not be opened.
        a.idle = false;
        std::lock_guard<std::mutex> guard(a.lock);
        a.blocks.clear();
        SDL_FreeAudioStream(a.converter);
        a.converter = nullptr;
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (a.spec.freq != last.freq || a.spec.format != last.format ||
            a.spec.channels != last.channels) {
            // The device came back in another format.
            makeConverter(a, a.source);
            for (AudioBlock& b : a.blocks) b.fed = false;
        }
    }
    SDL_PauseAudioDevice(a.device, 0);
    return true;
}

// True once the callback of a stalled device has written again.
bool stallOver(Audio& a) {
    return a.stalled && a.framesWritten.load() != a.watchedFrames;
}
}  // namespace

// Called as events are read: sound that has waited a second on a callback
// that wrote nothing in that time counts as played, so no wait for its end
// hangs on a sound server that stopped without going away.
void watchForAudioStall() {
    Audio& a = audio();
    // A device given up while stalled writes again: now it can be closed.
    if (const uintptr_t stray = a.strayWrote.exchange(0); stray != 0) {
        auto it = std::find_if(a.givenUp.begin(), a.givenUp.end(),
                               [stray](const Audio::GivenUp& g) { return g.generation == stray; });
        if (it != a.givenUp.end()) {
            SDL_CloseAudioDevice(it->device);
            a.givenUp.erase(it);
        }
    }
    if (!a.device) return;
    const uint64_t now = monotonicMicros();
    bool stalling = false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (stallOver(a)) a.stalled = false;
        const uint64_t frames = a.framesWritten.load();
        if (a.stalled) return;
        // A server may hold a new stream back for a second or two after its
        // first period: the watch starts once the device has played a second.
        const bool starting = frames - a.openedAtFrames < static_cast<uint64_t>(a.spec.freq);
        if (starting || a.blocks.empty() || frames != a.watchedFrames) {
            a.watchedFrames = frames;
            a.watchedSinceUs = now;
            return;
        }
        stalling = now - a.watchedSinceUs >= stallAfterUs;
        if (stalling) a.stalled = true;
    }
    if (stalling) sdlAudioReset();
}

// Opens the device if it is not open (or is another one) and makes `format` the
// format of the blocks that follow; the caller lets the queue drain first (the
// sound output waits for the end of a sound before another format).
int sdlAudioOpen(const AudioFormat& format, const std::string& deviceName) {
    Audio& a = audio();
    if (!ensureAudio()) return 2;
    std::string name = text::cp1252ToUtf8(deviceName);
    if (a.device && name != a.wantedName) closePhysical(a);
    a.wantedName = name;
    if (!a.device && a.idle) {
        // Closed for silence: it opens with the first block of this format.
        a.source = format;
        a.formatKnown = true;
        return 0;
    }
    if (!a.device && !openAgain(a, name)) {
        // Without a device the blocks of this format are dropped; it is
        // remembered for the device that may come back.
        a.source = format;
        a.formatKnown = true;
        return 2;
    }
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.converter && a.source == format) return 0;
    return makeConverter(a, format) ? 0 : 2;
}

void sdlAudioClose() {
    closePhysical(audio());
    audio().idle = false;
}

bool sdlAudioQueue(const uint8_t* data, size_t bytes, uint32_t blockId) {
    Audio& a = audio();
    if (!a.device && a.idle && a.formatKnown) {
        AudioBlock b;
        b.data.assign(data, data + bytes);
        b.id = blockId;
        return resumeWith(a, std::move(b));
    }
    // The device was lost since the format was set: a block is dropped at
    // once, unless the default device can be opened again.
    if (!a.device) {
        if (!a.formatKnown || !openAgain(a, a.wantedName)) return false;
        std::lock_guard<std::mutex> guard(a.lock);
        if (!makeConverter(a, a.source)) return false;
    }
    AudioBlock b;
    b.data.assign(data, data + bytes);
    b.id = blockId;
    std::lock_guard<std::mutex> guard(a.lock);
    // A stalled device drops sound at once until its callback writes again.
    if (stallOver(a)) a.stalled = false;
    if (a.stalled || !a.converter) return false;
    if (a.blocks.empty()) {
        // The watch for a stall starts with the first sound that waits.
        a.watchedFrames = a.framesWritten.load();
        a.watchedSinceUs = monotonicMicros();
    }
    a.blocks.push_back(std::move(b));
    return true;
}

// The tone dies away in the callback; its converter goes with the next tone.
void sdlLoopStop() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!a.loopStopping) a.loopStopFrames = 0;
    a.loopStopping = true;
}

namespace {
void dropLoop(Audio& a) {
    std::lock_guard<std::mutex> guard(a.lock);
    a.loop.clear();
    if (a.loopConverter) SDL_FreeAudioStream(a.loopConverter);
    a.loopConverter = nullptr;
    a.loopStopping = false;
}
}  // namespace

// The tone plays on the one device, mixed over whatever else sounds.
bool sdlLoopStart(const uint8_t* samples, size_t bytes, const AudioFormat& format) {
    dropLoop(audio());
    if (format.bits != 8 || format.channels != 1 || bytes == 0 || !ensureAudio()) return false;
    Audio& a = audio();
    // A device opened here starts once the tone is in place, so its first
    // period already carries it.
    const bool opening = !a.device;
    if (opening && !openAgain(a, a.wantedName, false)) return false;
    bool started = false;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (a.spec.format == AUDIO_S16SYS)
            a.loopConverter = SDL_NewAudioStream(AUDIO_U8, 1, format.rate, a.spec.format,
                                                 a.spec.channels, a.spec.freq);
        if (a.loopConverter) {
            a.loop.assign(samples, samples + bytes);
            a.loopPos = 0;
            a.loopFrames = 0;
            a.loopMix.assign(a.spec.size, 0);
            started = true;
        }
    }
    if (opening) SDL_PauseAudioDevice(a.device, 0);
    return started;
}

}  // namespace sdl

void sdlAudioProbeArm() {
    sdl::Audio& a = sdl::audio();
    a.probeFirstSampleUs = 0;
    a.probeAudibleUs = 0;
    a.probeSilenceUs = 0;
    a.probeArmed = true;
}
uint64_t sdlAudioProbeFirstSampleUs() {
    return sdl::audio().probeFirstSampleUs;
}
uint64_t sdlAudioProbeAudibleUs() {
    return sdl::audio().probeAudibleUs;
}
uint64_t sdlAudioProbeSilenceUs() {
    return sdl::audio().probeSilenceUs;
}
AudioDeviceFigures sdlAudioFigures() {
    sdl::Audio& a = sdl::audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return {a.device ? a.spec.freq : 0,
            a.device ? a.spec.samples : 0,
            a.framesWritten.load(),
            a.resetFrame.load(),
            static_cast<int>(a.givenUp.size()),
            a.openedAtFrames,
            a.opens};
}
void sdlAudioHold(bool hold) {
    sdl::Audio& a = sdl::audio();
    if (!a.device) return;
    if (hold)
        SDL_LockAudioDevice(a.device);
    else
        SDL_UnlockAudioDevice(a.device);
}
void sdlAudioStayOpen(bool stay) {
    sdl::audio().stayOpen = stay;
}
uint64_t sdlMonotonicMicros() {
    return sdl::monotonicMicros();
}

}  // namespace platform
