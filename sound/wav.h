// WAV files and images: the one reader and writer of the tree (programs and
// tools). PCM only, 8-bit unsigned or 16-bit signed, mono or stereo. No sound
// device here: `kirano_wav` links nothing but the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wav {

struct Format {
    int rate = 0;
    int bits = 0;  // 8 (unsigned, silence 128) or 16 (signed little-endian)
    int channels = 0;
    bool operator==(const Format&) const = default;
};

// The pack's format: letter clips, number words, the unit voice, beeps and clicks.
constexpr Format packFormat{11025, 8, 1};

// Where the samples of a WAV lie and what they are.
struct Layout {
    Format format;
    size_t dataOffset = 0;   // first sample byte, from the start of the file
    size_t dataBytes = 0;    // what is there: a data chunk cut short is cut to the end
    bool truncated = false;  // the data chunk claims more bytes than there are
};

// Reads the RIFF chunks up to the data chunk: "fmt " and "data" may have any
// other chunks (LIST, fact, ...) before them or after, odd-sized chunks are
// followed by their pad byte. False, with a reason, for anything but a
// playable PCM layout (rates 1000 to 192000 Hz).
bool readImageLayout(const uint8_t* image, size_t size, Layout& layout, std::string& error);
bool readFileLayout(const std::string& path, Layout& layout, std::string& error);

// The whole file's samples. `path` is a file system path (UTF-8).
bool readFile(const std::string& path, Format& format, std::vector<uint8_t>& samples,
              std::string& error);

// A 44-byte header ("RIFF", a 16-byte "fmt ", "data") followed by the samples.
std::vector<uint8_t> image(const Format& format, const uint8_t* samples, size_t bytes);
inline std::vector<uint8_t> image(const Format& format, const std::vector<uint8_t>& samples) {
    return image(format, samples.data(), samples.size());
}

// Writes the image of the samples through a temporary file beside `path`
// renamed over it, so an interrupted build never leaves a half-written clip.
bool writeFile(const std::string& path, const Format& format, const std::vector<uint8_t>& samples,
               std::string& error);

// The temporary-file-and-rename write, for any bytes.
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

}  // namespace wav
