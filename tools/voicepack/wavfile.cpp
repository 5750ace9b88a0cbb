/*
 * Builds a complete WAV image in memory and puts finished bytes on disk under their final name in
 * one step. The header fields are placed by byte offset through small helpers that write the low
 * byte first, so the result does not depend on the byte order of the host. A file is written under
 * a ".part" name and renamed after a successful close; a failed write, close or rename removes it
 * again and reports the system's message.
 */
#include "tools/voicepack/wavfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace voicepack {

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putTag(std::vector<uint8_t>& out, size_t at, const char* tag) {
    std::memcpy(out.data() + at, tag, 4);
}

}  // namespace

std::vector<uint8_t> wavImage8(const std::vector<uint8_t>& samples, int rate) {
    const auto dataSize = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> out(44 + samples.size());
    putTag(out, 0, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data,
    // so 1000 samples give 1036.
    put32(out, 4, dataSize + 36);
    putTag(out, 8, "WAVE");
    putTag(out, 12, "fmt ");
    put32(out, 16, 16);
    put16(out, 20, 1);  // PCM
    put16(out, 22, 1);  // mono
    put32(out, 24, static_cast<uint32_t>(rate));
    put32(out, 28, static_cast<uint32_t>(rate));  // bytes per second: one byte a sample
    put16(out, 32, 1);                            // block alignment
    put16(out, 34, 8);                            // bits per sample
    putTag(out, 36, "data");
    put32(out, 40, dataSize);
    if (!samples.empty()) std::memcpy(out.data() + 44, samples.data(), samples.size());
    return out;
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Kept before fclose, which may set errno itself.
    int writeErrno = errno;
    // fclose flushes what is still buffered, so a full disk may show up here first. After a failed
    // fwrite the earlier errno is the one reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) {
        error = temp + ": " + std::strerror(writeErrno);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace voicepack
