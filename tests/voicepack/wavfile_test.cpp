/*
 * Checks the WAV image byte by byte against the fixed 44-byte header, and the file writer by
 * reading back what it left on disk. The small readers below take header fields at given offsets
 * without bounds checks, so the image size is asserted before they are used.
 */
#include "tools/voicepack/wavfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace voicepack;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(WavImage, CanonicalHeaderFields) {
    // Covers no samples, one sample and an odd count. The size check below also means that no
    // padding byte follows an odd number of samples.
    struct Case {
        size_t samples;
        int rate;
    };
    for (const Case& c : {Case{0, 11025}, Case{1, 11025}, Case{7937, 11025}, Case{300, 22050}}) {
        SCOPED_TRACE(c.samples);
        std::vector<uint8_t> samples(c.samples);
        // The value wraps at 256, and since 7 shares no factor with 256 the pattern repeats only
        // after 256 samples, so shifted or swapped samples would show.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
        const std::vector<uint8_t> w = wavImage8(samples, c.rate);
        ASSERT_EQ(w.size(), 44 + c.samples);
        EXPECT_EQ(tag(w, 0), "RIFF");
        // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 bytes of header plus
        // the samples.
        EXPECT_EQ(le32(w, 4), c.samples + 36);
        EXPECT_EQ(tag(w, 8), "WAVE");
        EXPECT_EQ(tag(w, 12), "fmt ");
        EXPECT_EQ(le32(w, 16), 16u);
        EXPECT_EQ(le16(w, 20), 1);  // PCM
        EXPECT_EQ(le16(w, 22), 1);  // mono
        EXPECT_EQ(le32(w, 24), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(le32(w, 28), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(le16(w, 32), 1);
        EXPECT_EQ(le16(w, 34), 8);
        EXPECT_EQ(tag(w, 36), "data");
        EXPECT_EQ(le32(w, 40), c.samples);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), w.begin() + 44));
    }
}

TEST(WriteFileReplacing, ReplacesAnExistingFileAndLeavesNoScratch) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("voicepack_wav_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "_65.wav").string();
    std::string error;
    ASSERT_TRUE(writeFileReplacing(path, std::vector<uint8_t>(500, 1), error)) << error;
    // The second content is much shorter than the first, so bytes left from the old 500 would make
    // the comparison fail.
    ASSERT_TRUE(writeFileReplacing(path, {9, 8, 7}, error)) << error;
    EXPECT_EQ(readAll(path), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    std::filesystem::remove_all(dir);
}

TEST(WriteFileReplacing, MissingFolderIsAnError) {
    std::string error;
    EXPECT_FALSE(writeFileReplacing("/nonexistent-voicepack-folder/x.wav", {1, 2}, error));
    // The message must name the full path, not only the reason.
    EXPECT_NE(error.find("/nonexistent-voicepack-folder/x.wav"), std::string::npos) << error;
}
