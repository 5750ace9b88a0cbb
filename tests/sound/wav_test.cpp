/*
 * Checks the WAV reader and writer against images put together byte by byte. chunk and fmtBody
 * make the parts and riff joins them; the table test then compares the layout the reader finds
 * with offsets worked out by hand. The file tests do the same through a folder on disk, writing,
 * reading back and provoking errors. The same six sample bytes are the payload wherever sound data
 * is expected, so comparing them checks the offset as well as the length.
 */
#include "sound/wav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads four bytes, low byte first. The top byte is widened before its shift, since 0x80 << 24
// does not fit a signed int. Nothing checks the range: at + 3 must lie inside the buffer.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The size field counts the body without the pad byte. A 5-byte body gives size 5 but takes 8 + 5
// + 1 = 14 bytes; with pad false it takes 13. The id must have at least four characters.
std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true) {
    std::vector<uint8_t> c(id, id + 4);
    const auto n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(n >> (8 * i)));
    c.insert(c.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1) c.push_back(0);
    return c;
}

// The byte rate and the frame size are derived from the other arguments: 22050 Hz, 2 channels, 16
// bits give 88200 and 4. Nothing is validated, so the tests can also build headers the reader has
// to refuse, such as rate 0 or 24 bits.
std::vector<uint8_t> fmtBody(uint16_t tag, int channels, int rate, int bits) {
    std::vector<uint8_t> b(16);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, tag, 2);
    put(2, static_cast<uint32_t>(channels), 2);
    put(4, static_cast<uint32_t>(rate), 4);
    put(8, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    put(12, static_cast<uint32_t>(channels * bits / 8), 2);
    put(14, static_cast<uint32_t>(bits), 2);
    return b;
}

std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    // The outer chunk gets no pad of its own, so an image with an odd body ends exactly where its
    // last inner chunk does.
    return chunk("RIFF", body, false);
}

// An even count, so the data chunk needs no pad byte, and six different values, so reading from a
// shifted offset shows up in the comparison.
const std::vector<uint8_t> samples = {10, 20, 30, 40, 50, 60};
const std::vector<uint8_t> pcm8 = fmtBody(1, 1, 11025, 8);

}  // namespace

TEST(WavReader, ImageTable) {
    const auto data = chunk("data", samples);
    const auto list = chunk("LIST", {'I', 'N', 'F', 'O', 'x'});  // odd: one pad byte follows
    // The extensible form: a 40-byte body whose tag says to look further in. Byte 16 holds the
    // size of the extension (22) and byte 24 starts the sub-format. The rest of the added bytes
    // stay zero.
    std::vector<uint8_t> extensible = fmtBody(0xFFFE, 1, 16000, 16);
    extensible.resize(40);
    extensible[16] = 22;
    extensible[24] = 1;  // the PCM sub-format
    std::vector<uint8_t> noPad =
        riff({chunk("fmt ", pcm8), chunk("LIST", {'a', 'b', 'c'}, false), data});
    auto truncated = riff({chunk("fmt ", pcm8), data});
    // The data chunk still claims 6 bytes but only 4 are left, so the reader should report 4 and
    // set truncated.
    truncated.resize(truncated.size() - 2);
    // An offset is 12 for RIFF, size and WAVE, plus each chunk before the data, plus the data
    // chunk's own 8-byte header. With LIST first that is 12 + 14 + 24 + 8 = 58; an unpadded 3-byte
    // LIST after fmt gives 12 + 24 + 11 + 8 = 55. The refused cases leave format, offset and bytes
    // at zero, as they are not compared.
    const struct {
        const char* label;
        std::vector<uint8_t> image;
        bool ok;
        wav::Format format;
        size_t offset, bytes;
        bool truncated;
    } cases[] = {
        {"plain 44-byte header",
         wav::image(wav::packFormat, samples),
         true,
         {11025, 8, 1},
         44,
         6,
         false},
        {"LIST before fmt",
         riff({list, chunk("fmt ", pcm8), data}),
         true,
         {11025, 8, 1},
         58,
         6,
         false},
        {"fact and odd chunk between fmt and data",
         riff({chunk("fmt ", pcm8), chunk("fact", {1, 0, 0, 0}), list, data}),
         true,
         {11025, 8, 1},
         70,
         6,
         false},
        {"LIST after the data",
         riff({chunk("fmt ", pcm8), data, list}),
         true,
         {11025, 8, 1},
         44,
         6,
         false},
        {"odd chunk written without its pad", noPad, true, {11025, 8, 1}, 55, 6, false},
        {"data cut short", truncated, true, {11025, 8, 1}, 44, 4, true},
        {"16-bit stereo",
         riff({chunk("fmt ", fmtBody(1, 2, 22050, 16)), data}),
         true,
         {22050, 16, 2},
         44,
         6,
         false},
        {"extensible PCM",
         riff({chunk("fmt ", extensible), data}),
         true,
         {16000, 16, 1},
         68,
         6,
         false},
        {"IEEE float tag",
         riff({chunk("fmt ", fmtBody(3, 1, 11025, 16)), data}),
         false,
         {},
         0,
         0,
         false},
        {"A-law tag", riff({chunk("fmt ", fmtBody(6, 1, 8000, 8)), data}), false, {}, 0, 0, false},
        {"24-bit", riff({chunk("fmt ", fmtBody(1, 1, 11025, 24)), data}), false, {}, 0, 0, false},
        {"three channels",
         riff({chunk("fmt ", fmtBody(1, 3, 11025, 8)), data}),
         false,
         {},
         0,
         0,
         false},
        {"rate 0", riff({chunk("fmt ", fmtBody(1, 1, 0, 8)), data}), false, {}, 0, 0, false},
        {"data before fmt", riff({data, chunk("fmt ", pcm8)}), false, {}, 0, 0, false},
        {"no data", riff({chunk("fmt ", pcm8)}), false, {}, 0, 0, false},
        {"short fmt",
         riff({chunk("fmt ", std::vector<uint8_t>(pcm8.begin(), pcm8.begin() + 14)), data}),
         false,
         {},
         0,
         0,
         false},
        {"not WAVE", chunk("RIFF", {'A', 'V', 'I', ' '}), false, {}, 0, 0, false},
        {"empty", {}, false, {}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        wav::Layout layout;
        std::string error;
        // A wrong verdict ends the whole test here, so the layout below is read only after a
        // success.
        ASSERT_EQ(wav::readImageLayout(c.image.data(), c.image.size(), layout, error), c.ok)
            << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(layout.format, c.format);
        EXPECT_EQ(layout.dataOffset, c.offset);
        EXPECT_EQ(layout.dataBytes, c.bytes);
        EXPECT_EQ(layout.truncated, c.truncated);
        // Compares only dataBytes bytes, so the truncated case checks just the four samples that
        // are left.
        EXPECT_EQ(std::memcmp(c.image.data() + layout.dataOffset, samples.data(), layout.dataBytes),
                  0);
    }
}

TEST(WavReader, CutInsideTheFmtChunk) {
    auto image = riff({chunk("fmt ", pcm8), chunk("data", samples)});
    // The image is 50 bytes long. The cuts fall after WAVE (12), after the fmt header (20), inside
    // the fmt body (30), before the data chunk (36) and between the data id and its size (40).
    for (size_t keep : {size_t{12}, size_t{20}, size_t{30}, size_t{36}, size_t{40}}) {
        wav::Layout layout;
        std::string error;
        EXPECT_FALSE(wav::readImageLayout(image.data(), keep, layout, error)) << keep;
    }
}

class WavFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("kirano_wav_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::vector<uint8_t> readAll(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir;
};

TEST_F(WavFiles, WrittenFileReadsBackWithACanonicalHeader) {
    const wav::Format formats[] = {{11025, 8, 1}, {16000, 16, 1}, {22050, 16, 2}};
    for (const wav::Format& f : formats) {
        SCOPED_TRACE(f.rate);
        std::string error;
        ASSERT_TRUE(wav::writeFile(path("a.wav"), f, samples, error)) << error;
        const auto bytes = readAll(path("a.wav"));
        ASSERT_EQ(bytes.size(), 44 + samples.size());
        // The RIFF size leaves out its own 8 bytes: a 44-byte header and 6 samples make 50 bytes,
        // so the field holds 42.
        EXPECT_EQ(le32(bytes, 4), 36 + samples.size());
        EXPECT_EQ(le32(bytes, 16), 16u);
        EXPECT_EQ(le32(bytes, 28), static_cast<uint32_t>(f.rate * f.channels * f.bits / 8));
        EXPECT_EQ(le16(bytes, 32), f.channels * f.bits / 8);
        // A successful write must leave no .part file beside the result.
        EXPECT_FALSE(std::filesystem::exists(path("a.wav.part")));
        wav::Format back;
        std::vector<uint8_t> got;
        ASSERT_TRUE(wav::readFile(path("a.wav"), back, got, error)) << error;
        EXPECT_EQ(back, f);
        // For 16-bit stereo a frame is 4 bytes, so six bytes are one and a half frames; they must
        // still come back unchanged.
        EXPECT_EQ(got, samples);
    }
}

TEST_F(WavFiles, FileWithExtraChunksAndErrors) {
    auto image = riff({chunk("LIST", {'a', 'b', 'c'}), chunk("fmt ", pcm8), chunk("data", samples),
                       chunk("id3 ", {1, 2, 3})});
    std::string error;
    ASSERT_TRUE(wav::writeFileReplacing(path("b.wav"), image, error)) << error;
    wav::Format format;
    std::vector<uint8_t> got;
    ASSERT_TRUE(wav::readFile(path("b.wav"), format, got, error)) << error;
    EXPECT_EQ(got, samples);
    wav::Layout layout;
    ASSERT_TRUE(wav::readFileLayout(path("b.wav"), layout, error));
    // The LIST body of 3 bytes is padded to 4, so the samples start at 12 + 12 + 24 + 8 = 56.
    EXPECT_EQ(layout.dataOffset, 56u);

    EXPECT_FALSE(wav::readFile(path("missing.wav"), format, got, error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
    ASSERT_TRUE(wav::writeFileReplacing(path("c.wav"), {'R', 'I', 'F', 'F'}, error));
    EXPECT_FALSE(wav::readFile(path("c.wav"), format, got, error));
    // got still held the six samples of b.wav after the successful read, so the failed reads must
    // have emptied it.
    EXPECT_TRUE(got.empty());
}

TEST_F(WavFiles, WriteIntoAMissingFolderIsAnError) {
    std::string error;
    EXPECT_FALSE(
        wav::writeFile("/nonexistent-kirano-folder/x.wav", wav::packFormat, samples, error));
    EXPECT_NE(error.find("/nonexistent-kirano-folder/x.wav"), std::string::npos) << error;
}
