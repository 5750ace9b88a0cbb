// The real SDL output, recorded by SDL's disk audio driver, with each engine
// back end: a key pressed 100 ms into a long answer is taken at once, as the
// play loop takes it, and the next answer's first sample reaches the device
// within one period of the key.
//
// Wall time is not measured. The audio callback is held from just before the
// key until the next answer has been handed over, so the frame written last
// before the key is known exactly. The next answer is a square wave no voice
// makes, played at the device's own rate, so its first frame is found exactly
// in the recording.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/keyboard.h"
#include "console/window.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_probe.h"
#include "sound/wavplay.h"
#include "speech/speech.h"
#include "speech_service.h"
#include "tests/engines/engine_cases.h"

namespace {

using engine_cases::EngineCase;
using engine_cases::engineCases;

constexpr int16_t markerLevel = 12000;

class KeyCutDevice : public ::testing::TestWithParam<EngineCase> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kirano-keycut-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        recording = dir + "/device.raw";
        std::filesystem::create_directories(dir + "/config/Kirano");
        std::ofstream(dir + "/config/Kirano/Kirano.ini", std::ios::binary)
            << "[TRADUTOR]\r\nSAPI=Sim\r\n[SERVFALA]\r\nTIPOSAPI=" << GetParam().type << "\r\n";
        if (GetParam().type == 5) {
            std::string why;
            if (!service.start({"espeak-ng"}, why)) {
                if (std::getenv("CI")) FAIL() << why;
                GTEST_SKIP() << why;
            }
        }
        // Before SDL opens the device: the disk driver writes what reached it to a file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("KIRANO_DATA_ROOT", KIRANO_BUILD_DATA_ROOT, 1);
        platform::useBackend(platform::sdlBackend());
        console::setProgramExit([](int) {});
        // The device's frame count runs on across devices; this test's file
        // begins where it stands while no device is open.
        const platform::AudioDeviceFigures closed = platform::sdlAudioFigures();
        ASSERT_EQ(closed.rate, 0) << "a device is still open";
        firstFrame = closed.framesWritten;
    }

    void TearDown() override {
        if (speaking) finish();
        service.stopAll();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    platform::AudioDeviceFigures startSpeech() {
        console::pumpAllMessages();
        while (console::keyPressed()) console::readKey();  // a key left by another test
        speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
        speaking = true;
        // A moment of silence opens the device again after an earlier test closed it.
        const std::vector<uint8_t> silence(512, 0);
        sound::playSamples(silence.data(), silence.size(), {16000, 16, 1});
        while (sound::wavPlaying()) console::waitAndPump(5);
        platform::AudioDeviceFigures device = platform::sdlAudioFigures();
        for (int i = 0; i < 1000 && device.rate == 0; ++i) {
            console::delayMs(10);
            device = platform::sdlAudioFigures();
        }
        return device;
    }

    // Lets the engine go and closes the device, which closes the driver's file.
    void finish() {
        speech::speechDone();
        sound::resetSound();
        speaking = false;
    }

    std::vector<int16_t> recorded() const {
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    std::string dir, recording;
    bool speaking = false;
    uint64_t firstFrame = 0;  // the frame count where the recording begins
    service::SpeechService service;
};

// 60 ms of a 100 Hz square wave at the device's rate, as 16-bit samples.
std::vector<uint8_t> marker(int rate) {
    std::vector<uint8_t> bytes;
    const int half = rate / 200;
    for (int i = 0; i < rate * 6 / 100; ++i) {
        const int16_t v = (i / half) % 2 == 0 ? markerLevel : int16_t(-markerLevel);
        bytes.push_back(uint8_t(v & 0xff));
        bytes.push_back(uint8_t((v >> 8) & 0xff));
    }
    return bytes;
}

// The first frame at or after `from` that starts 100 frames of the marker's level.
size_t markerStart(const std::vector<int16_t>& s, size_t from) {
    for (size_t i = from; i + 100 < s.size(); ++i) {
        if (s[i] != markerLevel && s[i] != -markerLevel) continue;
        bool flat = true;
        for (size_t j = i; j < i + 100 && flat; ++j) flat = s[j] == s[i];
        if (flat) return i;
    }
    return s.size();
}

TEST_P(KeyCutDevice, TheNextAnswerReachesTheDeviceWithinAPeriodOfTheKey) {
    const EngineCase& c = GetParam();
    const platform::AudioDeviceFigures device = startSpeech();
    ASSERT_GT(device.rate, 0) << "the device was not opened at start-up";
    ASSERT_TRUE(speech::speechSettings().engineActive) << "the engine did not start";
    const size_t period = static_cast<size_t>(device.periodFrames);

    // A long answer: about two seconds of speech.
    platform::sdlAudioProbeArm();
    speech::speakText("um, dois, tr\xeas, quatro, cinco, seis, sete, oito, nove");
    if (c.ownOutput) {
        // 100 ms into it by the device's own count, which a busy machine cannot shorten.
        for (int i = 0; i < 300 && platform::sdlAudioProbeFirstSampleUs() == 0; ++i)
            console::delayMs(5);
        const uint64_t begun = platform::sdlAudioFigures().framesWritten;
        for (int i = 0; i < 300 && platform::sdlAudioFigures().framesWritten <
                                       begun + static_cast<uint64_t>(device.rate / 10);
             ++i)
            console::delayMs(5);
    } else {
        for (int i = 0; i < 10; ++i) console::delayMs(10);
    }
    ASSERT_TRUE(speech::isSpeaking()) << "the answer was over before the key";

    platform::sdlAudioHold(true);
    const size_t keyFrame =
        static_cast<size_t>(platform::sdlAudioFigures().framesWritten - firstFrame);
    platform::sdlInjectKey('x');
    EXPECT_EQ(console::readKey(), 'x');  // taken at once, as the play loop takes it
    // The next answer, after the wait every answer makes for the speech before
    // it (isSpeaking is the test of that wait), here bounded: a cut that failed
    // would leave the sound queued behind the held callback for ever.
    const auto waitStarted = std::chrono::steady_clock::now();
    while (speech::isSpeaking() &&
           std::chrono::steady_clock::now() - waitStarted < std::chrono::seconds(2))
        console::waitAndPump(5);
    // Speech still queued behind the held callback would hold the next answer
    // too: let it play, and the answer is found after it.
    const bool cut = !speech::isSpeaking();
    EXPECT_TRUE(cut) << "the speech still sounded 2 s after the key";
    if (!cut) platform::sdlAudioHold(false);
    const std::vector<uint8_t> answer = marker(device.rate);
    ASSERT_EQ(sound::playSamples(answer.data(), answer.size(), {device.rate, 16, 1}), 0);
    if (cut) platform::sdlAudioHold(false);
    while (sound::wavPlaying()) console::waitAndPump(5);
    const uint64_t after = platform::sdlAudioFigures().framesWritten;
    while (platform::sdlAudioFigures().framesWritten < after + 8 * period) console::delayMs(5);
    finish();

    const std::vector<int16_t> s = recorded();
    ASSERT_GT(s.size(), keyFrame);
    auto loud = [](int16_t v) { return v > 300 || v < -300; };
    if (c.ownOutput) {
        size_t loudBefore = 0;
        for (size_t i = keyFrame - std::min(keyFrame, size_t(device.rate / 20)); i < keyFrame; ++i)
            loudBefore += loud(s[i]);
        EXPECT_GT(loudBefore, size_t(device.rate / 100)) << "the answer was not sounding";
    }
    const size_t start = markerStart(s, keyFrame);
    ASSERT_LT(start, s.size()) << "the next answer never reached the device";
    EXPECT_LE(start - keyFrame, period) << "the next answer began " << start - keyFrame
                                        << " frames after the key (period " << period << ")";
    // Nothing of the cut answer comes back after the next one.
    size_t lastLoud = 0;
    for (size_t i = start + answer.size() / 2; i < s.size(); ++i)
        if (loud(s[i])) lastLoud = i;
    EXPECT_EQ(lastLoud, 0u) << "sound at frame " << lastLoud << " after the next answer ended";
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, KeyCutDevice, ::testing::ValuesIn(engineCases),
                         [](const ::testing::TestParamInfo<EngineCase>& p) {
                             return std::string(p.param.label);
                         });

}  // namespace
