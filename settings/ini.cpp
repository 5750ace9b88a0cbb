#include "settings/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "text/cp1252.h"

namespace settings {

namespace {

enum class LineKind { other, section, key };

// One line of the file as offsets into its text: content [start, end), line end
// [end, next). For a key line, value [valueStart, valueEnd) and the text that
// precedes it (name, "=" and blanks) [start, prefixEnd).
struct IniLine {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    LineKind kind = LineKind::other;
    std::string_view name;
    std::size_t prefixEnd = 0;
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// Whether text is well-formed UTF-8: shortest forms only, no surrogates,
// nothing beyond U+10FFFF.
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0) low = 0xA0;   // overlong
            if (b == 0xED) high = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0) low = 0x90;   // overlong
            if (b == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? c < low || c > high : (c & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

bool hasHighBytes(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// A value as the program holds it: one a desktop editor wrote in UTF-8 is
// turned into cp1252; any other is cp1252 already.
std::string programText(std::string_view value) {
    if (hasHighBytes(value) && isUtf8(value)) return text::utf8ToCp1252(value);
    return std::string(value);
}

// Whether a name as the file holds it names `wanted` (cp1252).
bool nameIs(std::string_view inFile, std::string_view wanted) {
    return hasHighBytes(inFile) ? sameName(programText(inFile), wanted) : sameName(inFile, wanted);
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A file that is UTF-8 stays UTF-8: a byte-order mark, or bytes beyond ASCII
// that all read as UTF-8. Others, ASCII alone included, are the family's cp1252.
bool writtenInUtf8(std::string_view file) {
    if (file.substr(0, byteOrderMark.size()) == byteOrderMark) return true;
    return hasHighBytes(file) && isUtf8(file);
}

void classify(const std::string& text, IniLine& line) {
    std::size_t i = line.start;
    while (i < line.end && isBlank(text[i])) ++i;
    if (i == line.end || text[i] == ';') return;
    std::string_view content(text.data() + i, line.end - i);
    if (content[0] == '[') {
        std::size_t close = content.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::section;
            line.name = trimmed(content.substr(1, close - 1));
            return;
        }
        // A header without "]" is no header; it may still be a key line.
    }
    std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view name = trimmed(content.substr(0, eq));
    if (name.empty()) return;
    line.kind = LineKind::key;
    line.name = name;
    std::size_t value = i + eq + 1;
    while (value < line.end && isBlank(text[value])) ++value;
    line.prefixEnd = value;
    line.valueStart = value;
    line.valueEnd = line.end;
    while (line.valueEnd > line.valueStart && isBlank(text[line.valueEnd - 1])) --line.valueEnd;
}

std::vector<IniLine> parseLines(const std::string& text) {
    std::vector<IniLine> lines;
    std::size_t pos = 0;
    // A byte-order mark left by an editor would hide the first header.
    if (std::string_view(text).substr(0, byteOrderMark.size()) == byteOrderMark)
        pos = byteOrderMark.size();
    while (pos < text.size()) {
        IniLine line;
        line.start = pos;
        std::size_t newline = text.find('\n', pos);
        if (newline == std::string::npos) {
            line.end = line.next = text.size();
        } else {
            line.next = newline + 1;
            line.end = newline > pos && text[newline - 1] == '\r' ? newline - 1 : newline;
        }
        classify(text, line);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Index of the first header named section, or lines.size().
std::size_t findSection(const std::vector<IniLine>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::section && nameIs(lines[i].name, section)) return i;
    return lines.size();
}

// The UTF-8 name on disk of a cp1252 file name.
std::string diskPath(const std::string& file) {
    if (file.find('/') == std::string::npos)
        return platform::dataRoot() + "/" + text::cp1252ToUtf8(file);
    return text::cp1252ToUtf8(file);
}

// Reads a whole regular file, and its status as opened into `st`. Missing is not
// an error (exists = false); anything else that stops the read is.
bool readWholeFile(const std::string& path, std::string& text, bool& exists, struct stat& st) {
    text.clear();
    exists = false;
    // Non-blocking so that a FIFO in the file's place cannot hang the open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    exists = true;
    // Only regular files: a device or a FIFO could block or never end.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// The texts of files read before, so that the many settings read at start-up
// open the settings file once. An entry is used only while the file keeps its
// identity, size and times, and only if the file had been left alone for a
// second when it was read: file times tick coarsely (whole seconds on some file
// systems), so a file changed moments before could change again without its
// change time moving. Any later change moves the change time past the kept one.
struct CachedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::string text;
};

constexpr long long settledNs = 1'000'000'000LL;

struct FileCache {
    std::map<std::string, CachedFile> files;
    std::size_t loads = 0;
};

FileCache& cache() {
    static FileCache c;
    return c;
}

long long nanoseconds(const struct timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

bool sameFile(const struct stat& st, const CachedFile& c) {
    return st.st_dev == c.device && st.st_ino == c.inode && st.st_size == c.size &&
           nanoseconds(st.st_mtim) == nanoseconds(c.modified) &&
           nanoseconds(st.st_ctim) == nanoseconds(c.changed);
}

// readWholeFile through the cache.
bool readFileText(const std::string& path, std::string& text, bool& exists) {
    FileCache& c = cache();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        c.files.erase(path);
        text.clear();
        exists = false;
        return true;
    }
    auto known = c.files.find(path);
    if (known != c.files.end() && S_ISREG(st.st_mode) && sameFile(st, known->second)) {
        text = known->second.text;
        exists = true;
        return true;
    }
    ++c.loads;
    struct stat opened {};
    bool ok = readWholeFile(path, text, exists, opened);
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (ok && exists && nanoseconds(opened.st_ctim) + settledNs <= nanoseconds(now))
        c.files[path] = {opened.st_dev,  opened.st_ino,  opened.st_size,
                         opened.st_mtim, opened.st_ctim, text};
    else
        c.files.erase(path);
    return ok;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces the file at path by text through a temporary file in the same folder,
// keeping the old file's permissions.
bool replaceFile(const std::string& path, const std::string& text) {
    std::string target = path;
    struct stat st;
    bool existed = false;
    if (lstat(path.c_str(), &st) == 0) {
        // Write through a symbolic link rather than replacing the link itself.
        if (S_ISLNK(st.st_mode)) {
            char* real = realpath(path.c_str(), nullptr);
            if (!real) return false;
            target = real;
            std::free(real);
        }
        existed = stat(target.c_str(), &st) == 0;
    }
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// A line break or a zero byte, which would end the line early when read back.
bool breaksTheLine(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> findIniValue(const std::string& section, const std::string& key,
                                        const std::string& file) {
    const std::size_t limit = iniValueBufferSize - 1;
    std::string_view wantedSection = trimmed(section);
    std::string_view wantedKey = trimmed(key);
    std::string text;
    bool exists = false;
    if (!wantedSection.empty() && !wantedKey.empty() &&
        readFileText(diskPath(file), text, exists) && exists) {
        std::vector<IniLine> lines = parseLines(text);
        for (std::size_t i = findSection(lines, wantedSection) + 1; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::section) break;
            if (lines[i].kind != LineKind::key || !nameIs(lines[i].name, wantedKey)) continue;
            std::string_view value(text.data() + lines[i].valueStart,
                                   lines[i].valueEnd - lines[i].valueStart);
            // The value was a C string: it ends at a zero byte.
            value = value.substr(0, value.find('\0'));
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            return programText(value).substr(0, limit);
        }
    }
    return std::nullopt;
}

std::string readIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
    std::optional<std::string> value = findIniValue(section, key, file);
    return value ? *value : defaultValue.substr(0, iniValueBufferSize - 1);
}

bool writeIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    std::string_view sectionName = trimmed(section);
    std::string_view keyName = trimmed(key);
    // Names and value must survive being read back as one line each.
    if (sectionName.empty() || keyName.empty() || breaksTheLine(sectionName) ||
        breaksTheLine(keyName) || breaksTheLine(value) ||
        sectionName.find(']') != std::string_view::npos ||
        keyName.find('=') != std::string_view::npos || keyName[0] == ';' || keyName[0] == '[')
        return false;

    std::string path = diskPath(file);
    std::string text;
    bool exists = false;
    if (!readFileText(path, text, exists)) return false;

    std::vector<IniLine> lines = parseLines(text);
    std::string eol = "\n";
    if (!lines.empty() && lines[0].next > lines[0].end + 1) eol = "\r\n";
    // What is written takes the file's encoding, so a UTF-8 file stays UTF-8.
    const bool utf8 = writtenInUtf8(text);
    auto stored = [utf8](std::string_view cp1252) {
        return utf8 ? ::text::cp1252ToUtf8(cp1252) : std::string(cp1252);
    };
    const std::string storedValue = stored(value);
    std::string keyLine = stored(keyName) + "=" + storedValue + eol;

    std::string updated;
    std::size_t sectionIndex = findSection(lines, sectionName);
    if (sectionIndex == lines.size()) {
        updated = text;
        if (!lines.empty()) {
            const IniLine& last = lines.back();
            if (last.next == last.end) updated += eol;
            // A blank line sets the new section apart.
            if (!trimmed(std::string_view(text.data() + last.start, last.end - last.start)).empty())
                updated += eol;
        }
        updated += "[" + stored(sectionName) + "]" + eol + keyLine;
    } else {
        std::size_t anchor = sectionIndex;
        std::size_t found = lines.size();
        for (std::size_t i = sectionIndex + 1; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::section) break;
            if (lines[i].kind != LineKind::key) continue;
            anchor = i;
            if (nameIs(lines[i].name, keyName)) {
                found = i;
                break;
            }
        }
        if (found < lines.size()) {
            const IniLine& line = lines[found];
            updated = text.substr(0, line.prefixEnd) + storedValue + text.substr(line.end);
        } else {
            const IniLine& line = lines[anchor];
            updated = text.substr(0, line.next);
            if (line.next == line.end) updated += eol;
            updated += keyLine + text.substr(line.next);
        }
    }
    if (exists && updated == text) return true;
    forgetIniFiles();
    return replaceFile(path, updated);
}

std::size_t iniFileLoads() {
    return cache().loads;
}

void forgetIniFiles() {
    cache().files.clear();
}

}  // namespace settings
