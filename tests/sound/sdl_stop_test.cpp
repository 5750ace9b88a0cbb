// The real SDL output, recorded by SDL's disk audio driver: a key pressed
// during a long text leaves silence on the device within two periods.
//
// Wall time is not measured. The audio callback is held while the key goes in,
// so the frame written last before the key is known exactly; when the callback
// runs again, the program has already taken the key. Whatever of the text still
// reaches the file after that frame is sound the stop failed to drop (blocks
// still queued, or converted samples the resampler held back).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/tone.h"
#include "console/window.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "sound/wavplay.h"
#include "speech/speech.h"

namespace {

class SdlDiskOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kirano-sdlstop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        recording = dir + "/device.raw";
        // The shipped defaults (built-in voice, no engine) in a settings file of its own.
        std::filesystem::create_directories(dir + "/config/Kirano");
        std::filesystem::copy_file(KIRANO_SOURCE_DIR "/data/Kirano.ini.in",
                                   dir + "/config/Kirano/Kirano.ini");
        // Before SDL starts: the disk driver writes what reached the device to a file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", KIRANO_BUILD_DATA_ROOT, 1);
        platform::useBackend(platform::sdlBackend());
        console::setProgramExit([](int) {});
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The event queue starts, as with the console window's first output; the
    // device opens beside it, before any sound is asked for. Its figures, once
    // it is open (a rate of 0 if it never opened).
    platform::AudioDeviceFigures startSpeech() {
        console::pumpAllMessages();
        speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
        platform::AudioDeviceFigures device = platform::sdlAudioFigures();
        for (int i = 0; i < 1000 && device.rate == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            device = platform::sdlAudioFigures();
        }
        return device;
    }

    std::vector<int16_t> recorded() const {
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    std::string dir, recording;
};

TEST_F(SdlDiskOutput, AKeyDuringALongTextSilencesTheDeviceWithinTwoPeriods) {
    const platform::AudioDeviceFigures device = startSpeech();
    ASSERT_GT(device.rate, 0) << "the device was not opened at start-up";
    // A period of at most 5 ms of the device's frames.
    EXPECT_LE(device.periodFrames * 200, device.rate);

    std::atomic<uint64_t> keyFrame{0};
    std::atomic<bool> stopSeen{false};
    std::thread presser([&] {
        platform::sdlAudioProbeArm();
        while (platform::sdlAudioProbeFirstSampleUs() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the text
        platform::sdlAudioHold(true);
        uint64_t before = platform::sdlAudioFigures().resetFrame;
        keyFrame = platform::sdlAudioFigures().framesWritten;
        platform::sdlInjectKey('x');
        // The program takes the key and stops; a program that never does is let go after 30 s.
        for (int i = 0; i < 3000 && platform::sdlAudioFigures().resetFrame == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopSeen = platform::sdlAudioFigures().resetFrame != before;
        platform::sdlAudioHold(false);
    });
    speech::speakText(
        "Quadrim, um jogo de Sudoku falado para quem ouve. Linha tres, coluna cinco, grelha dois. "
        "Contando devagar: um, dois, tres, quatro, cinco, seis, sete, oito, nove, dez, onze, "
        "doze.");
    presser.join();
    ASSERT_TRUE(stopSeen) << "the key did not stop the text";
    EXPECT_FALSE(speech::isSpeaking());
    EXPECT_TRUE(console::keyPressed()) << "the key is left for the program";
    // Some periods of what follows the stop, then the file is closed.
    const uint64_t after = platform::sdlAudioFigures().framesWritten;
    while (platform::sdlAudioFigures().framesWritten < after + 8 * device.periodFrames)
        console::delayMs(5);
    sound::resetSound();

    std::vector<int16_t> samples = recorded();
    const size_t key = static_cast<size_t>(keyFrame.load());
    ASSERT_GE(samples.size(), key + 8 * static_cast<size_t>(device.periodFrames));
    auto loud = [](int16_t s) { return s > 300 || s < -300; };
    size_t loudBefore = 0;
    for (size_t i = 0; i < key; ++i) loudBefore += loud(samples[i]);
    EXPECT_GT(loudBefore, static_cast<size_t>(device.rate / 10)) << "the text was not sounding";
    size_t lastLoud = key;
    for (size_t i = key; i < samples.size(); ++i)
        if (loud(samples[i])) lastLoud = i + 1;
    EXPECT_LE(lastLoud - key, 2 * static_cast<size_t>(device.periodFrames))
        << "sound went on for " << lastLoud - key << " frames after the key (period "
        << device.periodFrames << ")";
}

// The program's three kinds of material, one after the other on the one
// device: each reaches it whole, at its own length, and wavPlaying turns false
// only once its last sample has been written (within a period).
TEST_F(SdlDiskOutput, EachFormatReachesTheDeviceWholeBeforePlayingEnds) {
    console::pumpAllMessages();
    while (console::keyPressed()) console::readKey();  // a key left by another test
    const struct {
        wav::Format format;
        size_t frames;  // 0.4 s
    } pieces[] = {{{11025, 8, 1}, 4410}, {{16000, 16, 1}, 6400}, {{22050, 16, 1}, 8820}};
    std::vector<uint64_t> endedAt;
    for (const auto& p : pieces) {
        // A 200 Hz square wave, loud in every sample but at its edges.
        std::vector<uint8_t> samples;
        const size_t half = static_cast<size_t>(p.format.rate / 400);
        for (size_t i = 0; i < p.frames; ++i) {
            bool high = (i / half) % 2 == 0;
            if (p.format.bits == 8) {
                samples.push_back(high ? 208 : 48);
            } else {
                int16_t v = high ? 12000 : -12000;
                samples.push_back(static_cast<uint8_t>(v & 0xff));
                samples.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
            }
        }
        ASSERT_EQ(sound::playSamples(samples.data(), samples.size(), p.format), 0);
        while (sound::wavPlaying()) console::waitAndPump(5);
        endedAt.push_back(platform::sdlAudioFigures().framesWritten);
        console::delayMs(50);
    }
    const platform::AudioDeviceFigures device = platform::sdlAudioFigures();
    sound::resetSound();

    // Runs of sound, split by at least a period of silence.
    std::vector<int16_t> samples = recorded();
    std::vector<std::pair<size_t, size_t>> runs;
    const size_t gap = static_cast<size_t>(device.periodFrames);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] > -300 && samples[i] < 300) continue;
        if (runs.empty() || i > runs.back().second + gap)
            runs.push_back({i, i + 1});
        else
            runs.back().second = i + 1;
    }
    ASSERT_EQ(runs.size(), std::size(pieces));
    for (size_t k = 0; k < runs.size(); ++k) {
        const double expected =
            static_cast<double>(pieces[k].frames) * device.rate / pieces[k].format.rate;
        const double got = static_cast<double>(runs[k].second - runs[k].first);
        EXPECT_NEAR(got, expected, 2.0 * device.periodFrames) << "piece " << k;
        // Not before its last sample: the device may be a few frames behind the count.
        EXPECT_LE(runs[k].second, endedAt[k] + device.periodFrames)
            << "piece " << k << " was still playing";
    }
}

// A stop (a key) does not leave a step on the device: what it was about to
// play fades to silence over 2 to 5 ms, while the sound output already counts
// everything as dropped (wavPlaying is false at once).
TEST_F(SdlDiskOutput, AStopFadesTheSoundToSilenceInAFewMilliseconds) {
    const platform::AudioDeviceFigures device = startSpeech();
    ASSERT_GT(device.rate, 0);
    const struct {
        wav::Format format;
        const char* what;
    } cases[] = {
        {{22050, 16, 1}, "a 16-bit clip"},
        {{11025, 8, 1}, "the unit voice's samples"},
        {{16000, 16, 1}, "MBROLA's rate"},
    };
    // The device stays open for all of them, so a frame count is a place in the recording.
    std::vector<uint64_t> stops;
    for (const auto& c : cases) {
        // Two seconds of a 300 Hz tone at half of full scale.
        std::vector<uint8_t> samples;
        for (int i = 0; i < 2 * c.format.rate; ++i) {
            const double v = 0.5 * std::sin(2 * 3.14159265358979 * 300.0 * i / c.format.rate);
            if (c.format.bits == 8) {
                samples.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
            } else {
                const int16_t x = static_cast<int16_t>(std::lround(32767 * v));
                samples.push_back(static_cast<uint8_t>(x & 0xff));
                samples.push_back(static_cast<uint8_t>((x >> 8) & 0xff));
            }
        }
        platform::sdlAudioProbeArm();
        ASSERT_EQ(sound::playSamples(samples.data(), samples.size(), c.format), 0);
        while (platform::sdlAudioProbeFirstSampleUs() == 0) console::delayMs(2);
        console::delayMs(300);
        platform::sdlAudioHold(true);
        const uint64_t stopFrame = platform::sdlAudioFigures().framesWritten;
        sound::stopWav();
        const bool playingAfterStop = sound::wavPlaying();
        const uint64_t reset = platform::sdlAudioFigures().resetFrame;
        platform::sdlAudioHold(false);
        EXPECT_FALSE(playingAfterStop) << c.what << ": the stop drops everything at once";
        EXPECT_EQ(reset, stopFrame) << c.what;
        stops.push_back(stopFrame);
        while (platform::sdlAudioFigures().framesWritten < stopFrame + 20 * device.periodFrames)
            console::delayMs(5);
    }
    sound::resetSound();

    const std::vector<int16_t> all = recorded();
    const size_t ms = static_cast<size_t>(device.rate / 1000);
    auto peak = [&](size_t from, size_t to) {
        int p = 0;
        for (size_t i = from; i < to && i < all.size(); ++i) p = std::max(p, std::abs(all[i]));
        return p;
    };
    for (size_t k = 0; k < stops.size(); ++k) {
        const char* what = cases[k].what;
        const size_t stop = static_cast<size_t>(stops[k]);
        ASSERT_GE(all.size(), stop + 20 * static_cast<size_t>(device.periodFrames)) << what;
        const int before = peak(stop - 5 * ms, stop);
        ASSERT_GT(before, 12000) << what << ": the tone was sounding";
        // Silence (at most -60 dBFS) from the end of the fade to the next case.
        size_t silentFrom = stop;
        for (size_t i = stop; i < stop + 20 * static_cast<size_t>(device.periodFrames); ++i)
            if (std::abs(all[i]) > 32) silentFrom = i + 1;
        const double fadeMs = 1000.0 * static_cast<double>(silentFrom - stop) / device.rate;
        EXPECT_GE(fadeMs, 2.0) << what << ": the sound stopped on a step";
        EXPECT_LE(fadeMs, 5.0) << what << ": the stop let the sound go on";
        // The fade falls from the sound's own level (its first 2 ms, more than
        // half a period of the tone, reach half of it), and no millisecond is
        // louder than the one before.
        EXPECT_GT(peak(stop, stop + 2 * ms), before / 2) << what;
        for (size_t at = stop; at + 2 * ms <= stop + 5 * ms; at += ms)
            EXPECT_LE(peak(at + ms, at + 2 * ms), peak(at, at + ms) + 64) << what;
    }
}

// A tone (the generator behind beeps and DTMF) plays on the one device, mixed
// into its output, and falls silent within two periods of its stop.
TEST_F(SdlDiskOutput, ATonePlaysOnTheOneDeviceAndStopsWithinTwoPeriods) {
    const platform::AudioDeviceFigures device = startSpeech();
    ASSERT_GT(device.rate, 0);
    const uint64_t start = platform::sdlAudioFigures().framesWritten;
    console::playTone(440);
    while (platform::sdlAudioFigures().framesWritten < start + 20 * device.periodFrames)
        console::delayMs(5);
    platform::sdlAudioHold(true);
    const uint64_t stopFrame = platform::sdlAudioFigures().framesWritten;
    console::stopTone();
    platform::sdlAudioHold(false);
    while (platform::sdlAudioFigures().framesWritten < stopFrame + 8 * device.periodFrames)
        console::delayMs(5);
    // No sound was queued, so the sound output never took the device: close
    // it here, which writes out the driver's file.
    platform::backend().audioClose();
    sound::resetSound();

    const std::vector<int16_t> samples = recorded();
    ASSERT_GE(samples.size(), stopFrame + 8 * static_cast<size_t>(device.periodFrames));
    auto loud = [](int16_t s) { return s > 300 || s < -300; };
    size_t loudBefore = 0, lastLoud = stopFrame;
    for (size_t i = start; i < stopFrame; ++i) loudBefore += loud(samples[i]);
    for (size_t i = stopFrame; i < samples.size(); ++i)
        if (loud(samples[i])) lastLoud = i + 1;
    EXPECT_GT(loudBefore, 5 * static_cast<size_t>(device.periodFrames))
        << "the tone did not reach the device";
    EXPECT_LE(lastLoud - stopFrame, 2 * static_cast<size_t>(device.periodFrames))
        << "the tone went on for " << lastLoud - stopFrame << " frames after its stop";
}

}  // namespace

namespace {

// A few seconds without sound close the device: no callback runs and nothing
// reaches the sound server until the next sound, which opens it again. The
// disk driver writes each open's file anew, so each recording below is one
// stretch of the device, read once it has closed.
class SdlIdleOutput : public SdlDiskOutput {
  protected:
    // Pumps events (the close happens on the program's thread) until the
    // device has closed, at most 15 s; false if it stayed open.
    bool waitForIdleClose() {
        for (int i = 0; i < 300; ++i) {
            console::waitAndPump(50);
            if (platform::sdlAudioFigures().rate == 0) return true;
        }
        return false;
    }

    // Half of full scale, 300 Hz, starting and ending at a zero crossing.
    static std::vector<uint8_t> sine(const wav::Format& format, double seconds) {
        std::vector<uint8_t> samples;
        const int frames = static_cast<int>(seconds * format.rate);
        for (int i = 0; i < frames; ++i) {
            const double v = 0.5 * std::sin(2 * 3.14159265358979 * 300.0 * i / format.rate);
            if (format.bits == 8) {
                samples.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
            } else {
                const int16_t x = static_cast<int16_t>(std::lround(32767 * v));
                samples.push_back(static_cast<uint8_t>(x & 0xff));
                samples.push_back(static_cast<uint8_t>((x >> 8) & 0xff));
            }
        }
        return samples;
    }
};

TEST_F(SdlIdleOutput, SilenceClosesTheDeviceAndTheNextSoundOpensItWhole) {
    const platform::AudioDeviceFigures device = startSpeech();
    ASSERT_GT(device.rate, 0);
    const size_t period = static_cast<size_t>(device.periodFrames);
    const double slopeLimit = 0.5 * 32767 * 2 * 3.14159265358979 * 300.0 / device.rate;
    // What comes after a pause: a clip's 16-bit samples, the unit voice's
    // 8-bit ones, the looping tone (which keeps the device open while it
    // lasts, longer than the pause that closes it).
    const struct {
        const char* what;
        wav::Format format;  // rate 0: the tone
        double seconds;
    } cases[] = {
        {"a 16-bit clip", {22050, 16, 1}, 0.4},
        {"the unit voice's samples", {11025, 8, 1}, 0.4},
        {"the tone", {0, 0, 0}, 6.0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(waitForIdleClose()) << "before " << c.what << ": the device stayed open";
        const platform::AudioDeviceFigures closed = platform::sdlAudioFigures();
        // While closed, nothing is written at all.
        console::delayMs(1000);
        EXPECT_EQ(platform::sdlAudioFigures().framesWritten, closed.framesWritten) << c.what;
        EXPECT_EQ(platform::sdlAudioFigures().opens, closed.opens) << c.what;
        // The stretch just closed ended on silence: its last second is all zero.
        const std::vector<int16_t> before = recorded();
        ASSERT_EQ(before.size(), closed.framesWritten - closed.openedAtFrame) << c.what;
        ASSERT_GT(before.size(), static_cast<size_t>(device.rate)) << c.what;
        EXPECT_TRUE(
            std::all_of(before.end() - device.rate, before.end(), [](int16_t s) { return s == 0; }))
            << c.what << ": the device closed on sound";

        uint64_t toneStop = 0;
        if (c.format.rate == 0) {
            console::playTone(440);
            const uint64_t opens = platform::sdlAudioFigures().opens;
            const auto end = std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
            bool stayedOpen = true;
            while (std::chrono::steady_clock::now() < end) {
                console::waitAndPump(20);
                const platform::AudioDeviceFigures now = platform::sdlAudioFigures();
                stayedOpen = stayedOpen && now.rate > 0 && now.opens == opens;
            }
            toneStop = platform::sdlAudioFigures().framesWritten;
            console::stopTone();
            EXPECT_TRUE(stayedOpen) << "the device closed under the tone";
        } else {
            const std::vector<uint8_t> samples = sine(c.format, c.seconds);
            ASSERT_EQ(sound::playSamples(samples.data(), samples.size(), c.format), 0) << c.what;
            while (sound::wavPlaying()) console::waitAndPump(5);
        }
        const platform::AudioDeviceFigures reopened = platform::sdlAudioFigures();
        EXPECT_EQ(reopened.opens, closed.opens + 1) << c.what;
        ASSERT_TRUE(waitForIdleClose()) << "after " << c.what << ": the device stayed open";
        const std::vector<int16_t> after = recorded();

        // Its sound comes in the device's first period, not after one of silence.
        auto first =
            std::find_if(after.begin(), after.end(), [](int16_t s) { return s > 327 || s < -327; });
        ASSERT_NE(first, after.end()) << c.what << ": nothing was heard";
        const size_t onset = static_cast<size_t>(first - after.begin());
        auto last = std::find_if(after.rbegin(), after.rend(),
                                 [](int16_t s) { return s > 327 || s < -327; });
        const size_t end = static_cast<size_t>(after.rend() - last);
        const size_t heard = end - onset;
        if (c.format.rate == 0) {
            // The tone swells in over 6 ms before it is heard, and sounds on to its stop.
            EXPECT_LT(onset, period + static_cast<size_t>(device.rate) * 6 / 1000) << c.what;
            EXPECT_GE(end + period, static_cast<size_t>(toneStop - reopened.openedAtFrame))
                << c.what << ": the tone was cut before its stop";
            continue;
        }
        const double expected = c.seconds * device.rate;
        EXPECT_LT(onset, period) << c.what << ": the sound began " << onset << " frames in";
        EXPECT_NEAR(static_cast<double>(heard), expected, 2.0 * period) << c.what;
        // No step anywhere: nothing louder from one frame to the next than the sine's own slope.
        int steepest = 0;
        for (size_t i = 1; i < after.size(); ++i)
            steepest = std::max(steepest, std::abs(after[i] - after[i - 1]));
        // (8-bit samples add their own steps of 1/256 of full scale.)
        EXPECT_LT(steepest, 1.5 * slopeLimit + (c.format.bits == 8 ? 812 : 300))
            << c.what << ": a click";
    }
}

}  // namespace
