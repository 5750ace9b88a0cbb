/*
 * Drives the sound player through the headless platform, which records the blocks handed to the
 * device and runs on a simulated clock, so times and block sizes can be checked exactly. Helpers
 * build tones and wrap them in WAV images; a test then sets options, plays a file or raw samples,
 * and reads back the recorded blocks, the device format, the clock or the transcript. Player
 * options, recorded blocks and the clock are shared state, so the fixture resets the player around
 * each test and loops clear the blocks between cases. Where a call returns before the sound ends,
 * the test pumps the console until playback stops, which is also what moves the clock on.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/transcript.h"
#include "sound/wavplay.h"
#include "tests/console/console_fixture.h"

namespace {

using platform::headless::playedBlocks;

// Builds a canonical WAV image: a 44-byte header followed by the samples as given. The bytes are
// not checked against the format, so a caller can declare 12 bits or any rate; 16-bit samples must
// already be in little-endian order.
std::vector<uint8_t> wavImage(const std::vector<uint8_t>& samples, int rate, int bits,
                              int channels) {
    std::vector<uint8_t> w(44);
    // Stores the low n bytes of v, lowest first, as RIFF requires, whatever the byte order of the
    // host. For example, put(24, 11025, 4) writes 11 2B 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            w[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(w.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk head: 44 + n - 8 = n + 36, so 500 sample bytes
    // give 536.
    put(4, static_cast<uint32_t>(samples.size() + 36), 4);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, static_cast<uint32_t>(channels), 2);
    put(24, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame: 16000 Hz mono at 16 bits gives 32000 and 2.
    put(28, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    put(32, static_cast<uint32_t>(channels * bits / 8), 2);
    put(34, static_cast<uint32_t>(bits), 2);
    std::memcpy(w.data() + 36, "data", 4);
    put(40, static_cast<uint32_t>(samples.size()), 4);
    w.resize(44 + samples.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (!samples.empty()) std::memcpy(w.data() + 44, samples.data(), samples.size());
    return w;
}

// An 8-bit tone around the unsigned midpoint 128. The swing of 100 keeps values within 28 to 228,
// so the cast cannot wrap; one period is about 21 samples.
std::vector<uint8_t> tone8(size_t n) {
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(128 + 100 * std::sin(i * 0.3));
    return s;
}

// A 16-bit mono tone as little-endian bytes. The first argument counts samples, so the result is
// twice as long in bytes: 10000 samples give 20000 bytes. The peak of 20000 leaves room below the
// int16_t limit of 32767.
std::vector<uint8_t> tone16(size_t samples, double hz, int rate) {
    std::vector<uint8_t> s(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        auto v =
            static_cast<int16_t>(20000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
        s[2 * i] = static_cast<uint8_t>(v & 0xFF);
        s[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    return s;
}

// Fixture that starts each test with a reset player, an open console window and no recorded
// blocks. The base SetUp runs first and the base TearDown last, so the player is reset while the
// console fixture is still in place.
class WavPlay : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        sound::resetSound();
        console::openConsoleWindow();
        platform::headless::clearPlayedBlocks();
    }
    void TearDown() override {
        sound::resetSound();
        ConsoleTest::TearDown();
    }
    // Writes the bytes under the test's base directory and returns the full path. Missing parent
    // folders are created, which lets a name such as "som/rapido/_65.wav" work. Writing the same
    // name again replaces the file.
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = base + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the player opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Sizes in bytes of the recorded blocks, in playing order; for 8-bit mono this is also the
    // number of samples.
    static std::vector<size_t> blockSizes() {
        std::vector<size_t> sizes;
        for (const auto& b : playedBlocks()) sizes.push_back(b.data.size());
        return sizes;
    }
};

TEST_F(WavPlay, FilePiecesNeverEndShorterThan256Bytes) {
    // Blocks hold up to 8192 bytes. A tail under 256 bytes borrows 256 from the block before it:
    // 8300 bytes would split into 8192 + 108, but become 7936 + 364. A tail of exactly 256 stays
    // as it is, and a sound of 100 bytes, with no earlier block to borrow from, is padded to 256.
    const struct {
        size_t length;
        std::vector<size_t> blocks;
    } cases[] = {
        {8192 + 108, {7936, 364}},
        {8192 + 256, {8192, 256}},
        {8192, {8192}},
        {3 * 8192 + 10, {8192, 8192, 7936, 266}},
        {100, {256}},
    };
    for (const auto& c : cases) {
        platform::headless::clearPlayedBlocks();
        EXPECT_EQ(sound::playWavFile(file("a.wav", wavImage(tone8(c.length), 11025, 8, 1))), 0);
        EXPECT_EQ(blockSizes(), c.blocks) << c.length;
        // With the default options playWavFile returns after the sound has ended, so nothing may
        // still be playing here.
        EXPECT_FALSE(sound::wavPlaying());
    }
}

TEST_F(WavPlay, ShortSoundIsPaddedWithSilence) {
    std::vector<uint8_t> samples(100, 200);
    EXPECT_EQ(sound::playSamples(samples.data(), samples.size(), wav::packFormat), 0);
    ASSERT_EQ(playedBlocks().size(), 1u);
    const auto& block = playedBlocks()[0].data;
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(block[98], 200);
    // Silence in unsigned 8-bit sound is 128, not 0. It is expected from index 99, the place of
    // the last sample given, up to the end of the block.
    for (size_t i = 99; i < 256; ++i) ASSERT_EQ(block[i], 128) << i;
    EXPECT_TRUE(sound::wavPlaying());
    while (sound::wavPlaying()) console::waitAndPump();
    // The clock counts whole milliseconds: 256 / 11025 s is 23.2 ms, so the first tick at which
    // the block is over is 24.
    EXPECT_EQ(platform::nowMs(), 24u) << "256 samples at 11025 Hz last 23.2 ms";
}

// Each case damages one thing in an otherwise good image, so a refusal can be traced to that
// field. A refused file must return -1 and leave no block behind, even if part of it could be
// read.
TEST_F(WavPlay, MalformedFilesAreRefused) {
    auto good = wavImage(tone8(500), 11025, 8, 1);
    auto listFirst = good;
    // Offset 12 holds the id of the first chunk, where the player expects "fmt ".
    std::memcpy(listFirst.data() + 12, "LIST", 4);
    // The first 36 bytes end exactly after the fmt chunk, so the format is complete but no data
    // chunk follows. Cutting at 30 instead ends inside the fmt body, which spans bytes 20 to 35.
    auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 36);
    auto truncatedFmt = std::vector<uint8_t>(good.begin(), good.begin() + 30);
    auto hugeFmt = good;
    // The two low bytes of the fmt size become 0xFFFF, so the chunk claims 65535 bytes instead of
    // 16.
    hugeFmt[16] = 0xFF;
    hugeFmt[17] = 0xFF;
    auto badBits = good;
    badBits[34] = 12;
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"first chunk is not fmt", listFirst},
        {"no data chunk", noData},
        {"cut inside fmt", truncatedFmt},
        {"fmt larger than the buffer", hugeFmt},
        {"12-bit samples", badBits},
        {"empty", {}},
        {"not RIFF", std::vector<uint8_t>(64, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sound::playWavFile(file("bad.wav", c.bytes)), -1) << c.label;
    }
    EXPECT_EQ(sound::playWavFile(base + "/missing.wav"), -1);
    EXPECT_TRUE(playedBlocks().empty());
}

TEST_F(WavPlay, ChunksBeforeTheDataAreSkipped) {
    auto image = wavImage(tone8(300), 11025, 8, 1);
    std::vector<uint8_t> withList(image.begin(), image.begin() + 36);
    // A chunk with the odd size 3, 11 bytes in all with its head. RIFF calls for a pad byte after
    // an odd chunk, but some files lack it; both forms must lead to the data chunk.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'};
    withList.insert(withList.end(), list, list + sizeof list);
    withList.insert(withList.end(), image.begin() + 36, image.end());
    auto padded = withList;
    // The pad byte goes right after the chunk, at 36 + 11 = 47, which moves the data chunk from 47
    // to 48.
    padded.insert(padded.begin() + 36 + sizeof list, 0);
    for (const auto& bytes : {withList, padded}) {
        platform::headless::clearPlayedBlocks();
        EXPECT_EQ(sound::playWavFile(file("list.wav", bytes)), 0);
        ASSERT_EQ(playedBlocks().size(), 1u);
        EXPECT_EQ(playedBlocks()[0].data[0], image[44]);
    }
}

TEST_F(WavPlay, SamplesOfAFormatTheDeviceCannotTakeAreRefused) {
    const uint8_t bytes[512] = {};
    // The cases cover an unsupported sample width, too many channels, a zero rate and a rate that
    // is too high. The buffer itself is valid and long enough, so the refusal must come from the
    // format.
    for (const wav::Format& f : {wav::Format{11025, 24, 1}, wav::Format{11025, 8, 3},
                                 wav::Format{0, 8, 1}, wav::Format{400000, 16, 1}})
        EXPECT_EQ(sound::playSamples(bytes, sizeof bytes, f), -1) << f.bits << " " << f.rate;
    EXPECT_TRUE(playedBlocks().empty());
}

// What engines hand over: 16-bit mono at their own rates, in pieces larger than a block.
TEST_F(WavPlay, SixteenBitSamplesReachTheSinkInTheirFormat) {
    std::string path = base + "/t.txt";
    ASSERT_TRUE(platform::transcriptOpen(path));
    for (int rate : {16000, 22050}) {
        platform::headless::clearPlayedBlocks();
        const auto samples = tone16(10000, 300, rate);  // 20000 bytes
        EXPECT_EQ(sound::playSamples(samples.data(), samples.size(), {rate, 16, 1}), 0);
        while (sound::wavPlaying()) console::waitAndPump();
        auto format = platform::headless::audioFormat();
        EXPECT_EQ(format.rate, rate);
        EXPECT_EQ(format.bits, 16);
        EXPECT_EQ(format.channels, 1);
        // 20000 bytes are 8192 + 8192 + 3616; the tail is above 256 bytes, so no block is
        // shortened for it.
        EXPECT_EQ(blockSizes(), (std::vector<size_t>{8192, 8192, 3616}));
        std::vector<uint8_t> played;
        for (const auto& b : playedBlocks())
            played.insert(played.end(), b.data.begin(), b.data.end());
        EXPECT_EQ(played, samples) << "the samples as they were given";
    }
    // Closed before reading, so that the lines written so far are in the file.
    platform::transcriptClose();
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A transcript line is the time, "sound", the byte count, rate, bits and channels. The search
    // starts at the space after the time, because the second sound begins later than zero and its
    // time is not what matters here.
    EXPECT_NE(all.find(" sound 20000 16000 16 1\n"), std::string::npos) << all;
    EXPECT_NE(all.find(" sound 20000 22050 16 1\n"), std::string::npos) << all;
}

TEST_F(WavPlay, SixteenBitSamplesInFastModeAndWithRateBoost) {
    const auto samples = tone16(16000, 200, 16000);  // 1 s
    // The first argument switches the fast mode and the second the rate boost.
    sound::setSpeedModes(true, false);
    EXPECT_EQ(sound::playSamples(samples.data(), samples.size(), {16000, 16, 1}), 0);
    while (sound::wavPlaying()) console::waitAndPump();
    auto format = platform::headless::audioFormat();
    EXPECT_EQ(format.bits, 8) << "compressed speech is 8-bit";
    EXPECT_EQ(format.rate, 16000);
    size_t total = 0;
    for (size_t s : blockSizes()) total += s;
    // The output is 8-bit, so bytes equal samples: of 16000 samples between 5600 and 10400 must
    // remain. The range is wide because the exact number of samples dropped depends on the signal.
    EXPECT_GT(total, 16000u * 35 / 100) << "about half of the samples are kept";
    EXPECT_LT(total, 16000u * 65 / 100);

    platform::headless::clearPlayedBlocks();
    sound::setSpeedModes(false, true);
    EXPECT_EQ(sound::playSamples(samples.data(), samples.size(), {22050, 16, 1}), 0);
    // The boost multiplies the rate by one and a half, 22050 to 33075, and leaves the samples at
    // 16 bits: unlike the fast mode it changes the speed at the device, not the data.
    EXPECT_EQ(platform::headless::audioFormat().rate, 33075);
    EXPECT_EQ(platform::headless::audioFormat().bits, 16);
}

TEST_F(WavPlay, KeyStopsSamplesAsItStopsFiles) {
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 500\nx\n", script, error));
    platform::headless::setScript(script);
    // 441000 bytes need 54 blocks. The clip is long so that playSamples is still feeding blocks
    // when the key arrives at 500 ms.
    const auto samples = tone16(22050 * 10, 300, 22050);  // 10 s, 54 blocks
    EXPECT_EQ(sound::playSamples(samples.data(), samples.size(), {22050, 16, 1}), 0);
    EXPECT_LE(platform::nowMs(), 1000u);
    EXPECT_EQ(sound::queuedBlocks(), 0);
    EXPECT_LT(playedBlocks().size(), 54u);
    // Stopping must look at the key without consuming it, so that the program can still read it.
    EXPECT_EQ(console::readKey(), 'x');
}

TEST_F(WavPlay, OverrideGivesBackOnlyItsFieldsOnEveryWayOut) {
    sound::setWavOptions({.stopOnKey = true, .noWait = false, .rateBoost = true});
    // Leaves the scope of the override in two ways, by an early return and by an exception. Its
    // destructor has to give the fields back in both, including a field set just before the throw.
    auto changeAndLeave = [](bool early) {
        sound::WavOverride keep;
        keep.rateBoost(false);
        if (early) return;
        keep.noWait(true);
        throw std::runtime_error("console closed");
    };
    changeAndLeave(true);
    EXPECT_TRUE(sound::wavOptions().rateBoost);
    EXPECT_THROW(changeAndLeave(false), std::runtime_error);
    EXPECT_TRUE(sound::wavOptions().rateBoost);
    EXPECT_FALSE(sound::wavOptions().noWait);
}

// While an override lives, the lasting options may change on purpose (a new
// speed): the fields it holds stay its own, the others follow at once, and
// when it ends its fields take the lasting values of that moment.
TEST_F(WavPlay, OverrideKeepsLastingChangesMadeMeanwhile) {
    // Both directions are needed: an override that saved the old options and wrote them back at
    // its end would undo the change to the boost made while it lived.
    const struct {
        const char* label;
        bool boostBefore, boostMeanwhile;
    } cases[] = {
        {"the boost comes on meanwhile", false, true},
        {"the boost goes off meanwhile", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sound::setWavOptions({});
        sound::setSpeedModes(false, c.boostBefore);
        {
            sound::WavOverride queued;
            queued.noWait(true);
            // Changes the lasting options while noWait is held. noWait must stay true, and the
            // boost, which this override does not hold, must show the new value at once.
            sound::setSpeedModes(true, c.boostMeanwhile);
            EXPECT_TRUE(sound::wavOptions().noWait);
            EXPECT_EQ(sound::wavOptions().rateBoost, c.boostMeanwhile) << "not held: follows";
            {
                sound::WavOverride tones;
                // The inner override holds two fields, one of them also held by the outer one; the
                // latest override wins while it lives. The lasting boost set on the next line is
                // therefore hidden until this scope ends.
                tones.rateBoost(false).noWait(false);
                sound::setSpeedModes(false, true);
                EXPECT_FALSE(sound::wavOptions().rateBoost) << "held by the inner override";
                EXPECT_FALSE(sound::wavOptions().noWait);
            }
            EXPECT_TRUE(sound::wavOptions().rateBoost) << "the lasting value set meanwhile";
            EXPECT_TRUE(sound::wavOptions().noWait) << "the outer override's value again";
            sound::setSpeedModes(true, c.boostMeanwhile);
            // Ends the override before its scope does. Later setters on it must have no effect,
            // and its destructor must not disturb the options again.
            queued.end();
            EXPECT_FALSE(sound::wavOptions().noWait);
            queued.noWait(true);
            EXPECT_FALSE(sound::wavOptions().noWait) << "an ended override changes nothing";
        }
        EXPECT_EQ(sound::wavOptions().rateBoost, c.boostMeanwhile);
        EXPECT_TRUE(sound::wavOptions().fastMode);
        EXPECT_TRUE(sound::wavOptions().stopOnKey);
    }
}

// Overrides that do not end in the order they began each give back their own fields.
TEST_F(WavPlay, OverridesEndingOutOfOrder) {
    sound::setWavOptions({});
    auto first = std::make_unique<sound::WavOverride>();
    // Both overrides hold stopOnKey with opposite values, while noWait and fastMode have one
    // holder each. This shows whether ending one touches what the other still holds.
    first->noWait(true).stopOnKey(false);
    auto second = std::make_unique<sound::WavOverride>();
    second->stopOnKey(true).fastMode(true);
    // The older override ends first. Its noWait falls back to the lasting false, but stopOnKey
    // stays true because the second override still holds it.
    first.reset();
    EXPECT_FALSE(sound::wavOptions().noWait);
    EXPECT_TRUE(sound::wavOptions().stopOnKey);
    EXPECT_TRUE(sound::wavOptions().fastMode);
    second.reset();
    EXPECT_FALSE(sound::wavOptions().fastMode);
    // The value comes from the lasting options, not from what was in force when the second
    // override began: that was the first one's false, and its holder is gone.
    EXPECT_TRUE(sound::wavOptions().stopOnKey);
}

TEST_F(WavPlay, KeyDuringALongClipStopsItAndStaysWaiting) {
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 1000\nx\n", script, error));
    platform::headless::setScript(script);
    // 20 blocks of 8192 bytes: about 15 s of sound.
    EXPECT_EQ(sound::playWavFile(file("long.wav", wavImage(tone8(20 * 8192), 11025, 8, 1))), 0);
    // The simulated clock makes an exact time possible: the wait must end on the key at 1000 ms,
    // not at the end of the current block of about 743 ms.
    EXPECT_EQ(platform::nowMs(), 1000u) << "stopped the moment the key arrived";
    EXPECT_EQ(sound::queuedBlocks(), 0);
    EXPECT_EQ(console::readKey(), 'x') << "the key is still there for the program";
    EXPECT_LT(playedBlocks().size(), 20u) << "the rest of the clip was never queued";
    // The last recorded block must be marked as cut, which tells a stop in the middle from a block
    // that played to its end.
    EXPECT_TRUE(playedBlocks().back().cut);
}

TEST_F(WavPlay, WaitingKeyPlaysNothing) {
    press("y");
    // A key waiting before the call counts as a stop: the result is still 0, since skipping the
    // clip is not an error, and the key stays in the queue.
    EXPECT_EQ(sound::playWavFile(file("a.wav", wavImage(tone8(1000), 11025, 8, 1))), 0);
    EXPECT_TRUE(playedBlocks().empty());
    EXPECT_EQ(console::keyCount(), 1);
}

TEST_F(WavPlay, RateBoostPlaysOneAndAHalfTimesFaster) {
    sound::setSpeedModes(false, true);
    EXPECT_EQ(sound::playWavFile(file("a.wav", wavImage(tone8(1000), 11025, 8, 1))), 0);
    // 11025 * 1.5 is 16537.5, and the fraction is dropped.
    EXPECT_EQ(platform::headless::audioFormat().rate, 16537);
}

TEST_F(WavPlay, FastModePrefersTheRecordingInRapido) {
    sound::setSpeedModes(true, false);
    // The two recordings share a name but differ in rate, width and length, so the device format
    // and the block size show which one was played.
    std::string clip = file("som/_65.wav", wavImage(tone16(8000, 200, 16000), 16000, 16, 1));
    file("som/rapido/_65.wav", wavImage(tone8(2000), 22050, 8, 1));
    EXPECT_EQ(sound::playWavFile(clip), 0);
    EXPECT_EQ(platform::headless::audioFormat().rate, 22050)
        << "the pre-made fast recording, at its own speed";
    // All 2000 bytes in one block show that the ready-made recording was not compressed a second
    // time.
    EXPECT_EQ(blockSizes(), std::vector<size_t>{2000});
    EXPECT_TRUE(sound::wavOptions().fastMode) << "switched back on afterwards";
}

TEST_F(WavPlay, FastModeCompresses16BitMonoTo8Bit) {
    sound::setSpeedModes(true, false);
    // 0.5 s of a 200 Hz tone at 16000 Hz, 16-bit.
    std::string clip = file("b.wav", wavImage(tone16(8000, 200, 16000), 16000, 16, 1));
    EXPECT_EQ(sound::playWavFile(clip), 0);
    auto format = platform::headless::audioFormat();
    EXPECT_EQ(format.bits, 8);
    EXPECT_EQ(format.rate, 16000);
    size_t total = 0;
    for (size_t s : blockSizes()) total += s;
    // 8000 samples went in, so between 2800 and 5200 bytes must come out at one byte per sample.
    EXPECT_GT(total, 8000u * 35 / 100) << "about half of the 8000 samples are kept";
    EXPECT_LT(total, 8000u * 65 / 100);
}

// A sound compressed by the fast mode plays whole (about half its samples,
// nothing dropped at the end) and fades out: its last millisecond before the
// trailing silence stays far below the tone's swing, so the end does not click.
TEST_F(WavPlay, FastModeSoundEndsOnAFade) {
    const struct {
        size_t samples;
        double hz;
        // The lengths, pitches and rates vary, one length being odd, so that the end of the sound
        // falls at different points of the wave.
        int rate;
    } cases[] = {{3000, 220, 11025}, {10000, 217, 11025}, {8000, 200, 16000}, {5001, 190, 11025}};
    for (const auto& c : cases) {
        sound::setSpeedModes(true, false);
        platform::headless::clearPlayedBlocks();
        const auto samples = tone16(c.samples, c.hz, c.rate);
        ASSERT_EQ(sound::playSamples(samples.data(), samples.size(), wav::Format{c.rate, 16, 1}),
                  0);
        while (sound::wavPlaying()) console::delayMs(5);
        std::vector<uint8_t> played;
        for (const auto& b : playedBlocks())
            played.insert(played.end(), b.data.begin(), b.data.end());
        size_t end = played.size();
        while (end > 0 && played[end - 1] == 128) --end;
        EXPECT_GT(end, c.samples * 35 / 100) << c.samples;
        EXPECT_LT(end, c.samples * 65 / 100) << c.samples;
        // Samples in one millisecond, rounded down: 11 at 11025 Hz and 16 at 16000 Hz.
        const size_t ms = static_cast<size_t>(c.rate) / 1000;
        int last = 0;
        for (size_t i = end - ms; i < end; ++i) last = std::max(last, std::abs(played[i] - 128));
        // The 16-bit peak of 20000 becomes about 78 steps in 8 bits (20000 / 256), so the last
        // millisecond may stray at most 26 from 128.
        EXPECT_LE(last, 78 / 3) << c.samples << " at " << c.rate << ": the end steps to silence";
    }
}

TEST_F(WavPlay, CompressedSpeechKeepsThePitch) {
    const int rate = 11025;
    std::vector<uint8_t> s(11025);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>(
            128 + 90 * std::sin(2 * M_PI * 110.0 * static_cast<double>(i) / rate));
    // Counts upward passes through the midpoint, one for each period of a plain tone, which gives
    // its pitch without a spectrum.
    auto crossings = [](const uint8_t* p, size_t n) {
        int c = 0;
        for (size_t i = 1; i < n; ++i)
            if (p[i - 1] < 128 && p[i] >= 128) ++c;
        return c;
    };
    // Compresses in place and returns the new length in samples; the bytes from n on are no longer
    // part of the sound.
    size_t n = sound::compressSpeech(s.data(), s.size(), 8, rate);
    EXPECT_LT(n, s.size() * 7 / 10);
    EXPECT_GT(n, s.size() * 4 / 10);
    double periodsPerSample = crossings(s.data(), n) / static_cast<double>(n);
    // Dropping whole stretches keeps the spacing of the crossings: 5500 samples with 55 crossings
    // still give about 110 Hz. Squeezing the full second into 5500 samples would keep all 110
    // crossings and give about 220 Hz.
    EXPECT_NEAR(periodsPerSample * rate, 110.0, 12.0) << "the tone is shorter, not higher";
    std::vector<uint8_t> tiny(999, 128);
    // So short a sound comes back at its full length.
    EXPECT_EQ(sound::compressSpeech(tiny.data(), tiny.size(), 8, rate), 999u);
    // A signal fixed at 0 has no period and does not cross the midpoint; the call must still
    // finish, and without making the sound longer.
    std::vector<uint8_t> flat(5000, 0);
    EXPECT_LE(sound::compressSpeech(flat.data(), flat.size(), 8, rate), flat.size())
        << "a flat signal ends";
}

TEST_F(WavPlay, NoWaitReturnsWhileTheClipSounds) {
    sound::setWavOptions({.noWait = true});
    EXPECT_EQ(sound::playWavFile(file("a.wav", wavImage(tone8(11025), 11025, 8, 1))), 0);
    // The clock has not moved, so the call returned without waiting. The clip of 11025 samples
    // then lasts exactly 1000 ms.
    EXPECT_EQ(platform::nowMs(), 0u);
    EXPECT_TRUE(sound::wavPlaying());
    while (sound::wavPlaying()) console::waitAndPump();
    EXPECT_EQ(platform::nowMs(), 1000u);
}

TEST_F(WavPlay, ANewFormatWaitsForTheSoundThenReopens) {
    sound::setWavOptions({.noWait = true});
    sound::playWavFile(file("a.wav", wavImage(tone8(11025), 11025, 8, 1)));
    sound::setWavOptions({});
    sound::playWavFile(file("b.wav", wavImage(tone16(1600, 200, 16000), 16000, 16, 1)));
    // The first clip takes two blocks, 8192 + 2833, so index 2 is the block in the new format. It
    // must not start before the 1000 ms of the first clip are over.
    ASSERT_EQ(playedBlocks().size(), 3u);
    EXPECT_EQ(playedBlocks()[2].format.rate, 16000);
    EXPECT_GE(playedBlocks()[2].startMs, 1000u) << "the 8-bit clip finished first";
}

TEST_F(WavPlay, DeviceThatCannotOpenReturnsItsCode) {
    platform::headless::failAudioOpen(2);
    EXPECT_EQ(sound::playWavFile(file("a.wav", wavImage(tone8(500), 11025, 8, 1))), 2);
    // Turns the simulated failure off again, so that later tests in the same process can open the
    // device.
    platform::headless::failAudioOpen(0);
}

TEST_F(WavPlay, DeviceChosenBySettingName) {
    // The second name has spaces around it and capitals, while the setting has neither, so the
    // match must ignore both. The id is the position in this list, and a name that is not in it
    // gives -1.
    platform::headless::setAudioDevices({"Placa A", "  Fone USB  "});
    sound::resetSound();
    settings("[TRADUTOR]\nSAIDADEAUDIO=fone usb\n");
    EXPECT_EQ(sound::wavDeviceId(), 1);
    sound::resetSound();
    settings("[TRADUTOR]\nSAIDADEAUDIO=nenhum\n");
    EXPECT_EQ(sound::wavDeviceId(), -1);
}

TEST_F(WavPlay, StopIsNotedOnlyWhenSoundIsCut) {
    std::string path = base + "/t.txt";
    ASSERT_TRUE(platform::transcriptOpen(path));
    sound::setWavOptions({.noWait = true});
    sound::playWavFile(file("a.wav", wavImage(tone8(300), 11025, 8, 1)));
    sound::stopWav();
    // The second stop finds nothing playing and must add no line. Comparing the whole transcript
    // also shows that the time was still 0 when the sound was cut.
    sound::stopWav();
    platform::transcriptClose();
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "0 sound 300 11025 8 1\n0 stop\n");
}

}  // namespace
