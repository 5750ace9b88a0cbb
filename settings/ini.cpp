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
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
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
        if (lines[i].kind == LineKind::section && sameName(lines[i].name, section)) return i;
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

std::string readIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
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
            if (lines[i].kind != LineKind::key || !sameName(lines[i].name, wantedKey)) continue;
            std::string_view value(text.data() + lines[i].valueStart,
                                   lines[i].valueEnd - lines[i].valueStart);
            // The value was a C string: it ends at a zero byte.
            value = value.substr(0, value.find('\0'));
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            return std::string(value.substr(0, limit));
        }
    }
    return defaultValue.substr(0, limit);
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
    std::string keyLine = std::string(keyName) + "=" + value + eol;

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
        updated += "[" + std::string(sectionName) + "]" + eol + keyLine;
    } else {
        std::size_t anchor = sectionIndex;
        std::size_t found = lines.size();
        for (std::size_t i = sectionIndex + 1; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::section) break;
            if (lines[i].kind != LineKind::key) continue;
            anchor = i;
            if (sameName(lines[i].name, keyName)) {
                found = i;
                break;
            }
        }
        if (found < lines.size()) {
            const IniLine& line = lines[found];
            updated = text.substr(0, line.prefixEnd) + value + text.substr(line.end);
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
