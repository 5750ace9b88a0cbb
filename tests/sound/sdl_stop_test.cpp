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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "console/keyboard.h"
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
        std::filesystem::create_directories(dir + "/config");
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
    // The event queue starts, as with the console window's first output; the
    // device opens beside it, before any sound is asked for.
    console::pumpAllMessages();
    speech::speechInit(0, platform::dataRoot() + "/som/quadrim");
    platform::AudioDeviceFigures device = platform::sdlAudioFigures();
    for (int i = 0; i < 1000 && device.rate == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        device = platform::sdlAudioFigures();
    }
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
    ASSERT_GT(samples.size(), key + 8 * static_cast<size_t>(device.periodFrames));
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

}  // namespace
