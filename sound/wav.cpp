/*
 * Finds the sample bytes of a RIFF WAVE file by walking its chunks, and does the reverse by
 * putting a 44-byte header before samples. The walk is written once, in readLayout, against the
 * Source interface, so images in memory and open files follow the same rules. It fills a Layout,
 * whose offset and size readFile then uses to fetch the samples from the same open file. Failures
 * come back as false with a reason. Writing goes from image to writeFileReplacing, which renames a
 * finished temporary file over the target.
 */
#include "sound/wav.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wav {

namespace {

constexpr uint16_t tagPcm = 1;
constexpr uint16_t tagExtensible = 0xFFFE;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened before its shift: p[3] << 24 as a plain int would reach the sign bit for
// bytes from 0x80 up.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool idIs(const uint8_t* p, const char* id) {
    return strncasecmp(reinterpret_cast<const char*>(p), id, 4) == 0;
}

bool plausibleId(const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// Bytes of a file or of memory, read from the front.
class Source {
  public:
    virtual ~Source() = default;
    // Copies the `n` bytes at `at` into `into`; false when they are not all there.
    virtual bool read(size_t at, uint8_t* into, size_t n) = 0;
    virtual size_t size() const = 0;
};

class MemorySource : public Source {
  public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool read(size_t at, uint8_t* into, size_t n) override {
        // Once at > size_ is ruled out, size_ - at cannot wrap, and comparing n with it avoids the
        // overflow that at + n could have.
        if (!data_ || at > size_ || n > size_ - at) return false;
        std::memcpy(into, data_ + at, n);
        return true;
    }
    size_t size() const override { return size_; }

  private:
    const uint8_t* data_;
    size_t size_;
};

class FileSource : public Source {
  public:
    // Borrows the file: the caller opens it and closes it. If the end cannot be found the size
    // stays 0, and readLayout then refuses the file at its first read.
    explicit FileSource(std::FILE* f) : f_(f) {
        if (std::fseek(f_, 0, SEEK_END) == 0) {
            long end = std::ftell(f_);
            size_ = end > 0 ? static_cast<size_t>(end) : 0;
        }
    }
    bool read(size_t at, uint8_t* into, size_t n) override {
        if (at > size_ || n > size_ - at) return false;
        if (std::fseek(f_, static_cast<long>(at), SEEK_SET) != 0) return false;
        return std::fread(into, 1, n, f_) == n;
    }
    size_t size() const override { return size_; }

  private:
    std::FILE* f_;
    size_t size_ = 0;
};

bool fail(std::string& error, const char* why) {
    error = why;
    return false;
}

bool readFormat(const uint8_t* body, uint32_t bodySize, Format& format, std::string& error) {
    uint16_t tag = le16(body);
    // The extensible form names its sample kind in the first two bytes of its GUID.
    if (tag == tagExtensible && bodySize >= 26) tag = le16(body + 24);
    if (tag != tagPcm) return fail(error, "not PCM samples");
    format.channels = le16(body + 2);
    // Capped before the cast so that the value fits an int; the range test below then refuses it.
    format.rate = static_cast<int>(std::min<uint32_t>(le32(body + 4), 0x7FFFFFFF));
    format.bits = le16(body + 14);
    if (format.bits != 8 && format.bits != 16) return fail(error, "neither 8- nor 16-bit samples");
    if (format.channels < 1 || format.channels > 2) return fail(error, "neither mono nor stereo");
    if (format.rate < 1000 || format.rate > 192000) return fail(error, "sample rate out of range");
    return true;
}

bool readLayout(Source& in, Layout& layout, std::string& error) {
    layout = Layout{};
    uint8_t head[12];
    if (!in.read(0, head, 12) || !idIs(head, "RIFF") || !idIs(head + 8, "WAVE"))
        return fail(error, "not a RIFF WAVE file");
    bool haveFormat = false;
    // Starts after the 12-byte head and leaves only by return: at the data chunk, on a bad fmt
    // chunk, or when no whole chunk header is left.
    for (size_t at = 12;;) {
        uint8_t chunk[8];
        if (!in.read(at, chunk, 8))
            return fail(error, haveFormat ? "no data chunk" : "no fmt chunk");
        const uint32_t size = le32(chunk + 4);
        const size_t body = at + 8;
        if (idIs(chunk, "fmt ")) {
            uint8_t fields[40] = {};
            const uint32_t kept = std::min<uint32_t>(size, sizeof fields);
            if (size < 16) return fail(error, "fmt chunk too short");
            // Only the first 40 bytes are kept, but the whole chunk must be there. The read comes
            // first: its success shows that body lies within the file, so the subtraction cannot
            // wrap.
            if (!in.read(body, fields, kept) || size > in.size() - body)
                return fail(error, "cut inside the fmt chunk");
            if (!readFormat(fields, kept, layout.format, error)) return false;
            haveFormat = true;
        } else if (idIs(chunk, "data")) {
            if (!haveFormat) return fail(error, "data before the fmt chunk");
            layout.dataOffset = body;
            const size_t there = in.size() - std::min(in.size(), body);
            // A chunk that claims 1000 bytes with 600 left gives dataBytes 600 and truncated true,
            // and still counts as success.
            layout.dataBytes = std::min<size_t>(size, there);
            layout.truncated = size > there;
            return true;
        }
        // Chunks are word-aligned: an odd chunk is followed by a zero pad byte.
        // A writer that forgot it is recognised by a chunk name where the pad
        // should be (names are printable, so never start with zero).
        size_t next = body + static_cast<size_t>(size);
        if (size % 2 == 1) {
            uint8_t name[4];
            bool padded = in.read(next, name, 1) && name[0] == 0;
            // With an odd chunk ending at 105: a zero there puts the next header at 106, a name
            // such as "LIST" there keeps it at 105, and anything else is taken for a pad, so 106.
            if (padded || !(in.read(next, name, 4) && plausibleId(name))) ++next;
        }
        at = next;
    }
}

}  // namespace

bool readImageLayout(const uint8_t* image, size_t size, Layout& layout, std::string& error) {
    MemorySource in(image, size);
    return readLayout(in, layout, error);
}

bool readFileLayout(const std::string& path, Layout& layout, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    FileSource in(f);
    bool ok = readLayout(in, layout, error);
    std::fclose(f);
    if (!ok) error = path + ": " + error;
    return ok;
}

bool readFile(const std::string& path, Format& format, std::vector<uint8_t>& samples,
              std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    FileSource in(f);
    Layout layout;
    bool ok = readLayout(in, layout, error);
    if (ok) {
        // dataBytes is already limited to what the file holds, so a false chunk size cannot ask
        // for more memory than that.
        samples.resize(layout.dataBytes);
        ok = layout.dataBytes == 0 || in.read(layout.dataOffset, samples.data(), layout.dataBytes);
        if (!ok) error = "read error";
    }
    std::fclose(f);
    if (!ok) {
        error = path + ": " + error;
        samples.clear();
        return false;
    }
    // Assigned only once the samples are in, so a failed call leaves the caller's format as it
    // was.
    format = layout.format;
    return true;
}

std::vector<uint8_t> image(const Format& format, const uint8_t* samples, size_t bytes) {
    std::vector<uint8_t> out(44 + bytes);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    const auto blockAlign = static_cast<uint32_t>(format.channels * format.bits / 8);
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of id and size: 44 + bytes - 8.
    put(4, static_cast<uint32_t>(bytes + 36), 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, tagPcm, 2);
    put(22, static_cast<uint32_t>(format.channels), 2);
    put(24, static_cast<uint32_t>(format.rate), 4);
    put(28, static_cast<uint32_t>(format.rate) * blockAlign, 4);
    put(32, blockAlign, 2);
    put(34, static_cast<uint32_t>(format.bits), 2);
    std::memcpy(out.data() + 36, "data", 4);
    put(40, static_cast<uint32_t>(bytes), 4);
    if (bytes > 0) std::memcpy(out.data() + 44, samples, bytes);
    return out;
}

bool writeFile(const std::string& path, const Format& format, const std::vector<uint8_t>& samples,
               std::string& error) {
    return writeFileReplacing(path, image(format, samples), error);
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wbe");
    if (!f) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved before fclose, which may set errno itself. The close is checked too, since buffered
    // bytes may fail to reach the file only then.
    int writeErrno = errno;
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

}  // namespace wav
