#include "settings/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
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

// Reads a regular file, and its status as opened into `st`, up to
// iniFileReadLimit bytes: a longer file is cut after its last whole line
// within the limit (`cut`). Missing is not an error (exists = false);
// anything else that stops the read is.
bool readWholeFile(const std::string& path, std::string& text, bool& exists, bool& cut,
                   struct stat& st) {
    text.clear();
    exists = false;
    cut = false;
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
    while (text.size() <= iniFileReadLimit) {
        const std::size_t wanted = std::min(sizeof buffer, iniFileReadLimit + 1 - text.size());
        ssize_t n = read(fd, buffer, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (text.size() > iniFileReadLimit) {
        cut = true;
        const std::size_t lastBreak = text.rfind('\n', iniFileReadLimit - 1);
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    return true;
}

// A name with its ASCII letters lowered, as names are compared.
std::string lowered(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// A name in the file as the index keeps it: the program's text, lowered.
std::string indexName(std::string_view inFile) {
    return lowered(hasHighBytes(inFile) ? programText(inFile) : std::string(inFile));
}

// The value of a key line as findIniValue gives it.
std::string valueOf(const std::string& text, const IniLine& line) {
    std::string_view value(text.data() + line.valueStart, line.valueEnd - line.valueStart);
    // The value was a C string: it ends at a zero byte.
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return programText(value).substr(0, iniValueBufferSize - 1);
}

// A file's text and, for the reads, its values by section and key: the first
// section of a name and, in it, the first key of a name, as the lookup rules say.
struct FileText {
    std::string text;
    bool cut = false;
    std::map<std::string, std::map<std::string, std::string>> values;
};

std::size_t parses = 0;

std::shared_ptr<const FileText> indexed(std::string text, bool cut) {
    ++parses;
    auto file = std::make_shared<FileText>();
    file->text = std::move(text);
    file->cut = cut;
    std::map<std::string, std::string>* section = nullptr;
    for (const IniLine& line : parseLines(file->text)) {
        if (line.kind == LineKind::section) {
            auto [at, isNew] = file->values.try_emplace(indexName(line.name));
            section = isNew ? &at->second : nullptr;
        } else if (line.kind == LineKind::key && section != nullptr) {
            section->try_emplace(indexName(line.name), valueOf(file->text, line));
        }
    }
    return file;
}

// The files read before, so that the many settings read at start-up open
// the settings file once and parse it once. An entry is taken as it is only
// while the file keeps its identity, size and times, and only if the file had
// been left alone for a second when it was read: file times tick coarsely
// (whole seconds on some file systems), so a file changed moments before
// could change again without its change time moving. Such a file is read
// again, but parsed again only when its bytes differ.
struct CachedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};
    bool settled = false;
    std::shared_ptr<const FileText> file;
};

constexpr long long settledNs = 1'000'000'000LL;

struct FileCache {
    std::map<std::string, CachedFile> files;
    std::map<std::string, off_t> warnedCut;  // the size each cut file had when told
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

// Written, not spoken: the settings are read before any voice can start.
void warnCut(const std::string& path, off_t size) {
    FileCache& c = cache();
    auto told = c.warnedCut.find(path);
    if (told != c.warnedCut.end() && told->second == size) return;
    c.warnedCut[path] = size;
    const std::string message = path + ": " + std::to_string(size) +
                                " bytes; lidos s\xf3 os primeiros " +
                                std::to_string(iniFileReadLimit);
    std::fprintf(stderr, "kirano: %s\n", text::cp1252ToUtf8(message).c_str());
}

struct Loaded {
    bool ok = false;
    bool exists = false;
    std::shared_ptr<const FileText> file;  // set when ok and exists
};

// readWholeFile through the cache.
Loaded loadFile(const std::string& path) {
    FileCache& c = cache();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        c.files.erase(path);
        return {true, false, nullptr};
    }
    auto known = c.files.find(path);
    const bool same = known != c.files.end() && S_ISREG(st.st_mode) && sameFile(st, known->second);
    if (same && known->second.settled) return {true, true, known->second.file};
    ++c.loads;
    struct stat opened {};
    std::string text;
    bool exists = false, cut = false;
    const bool ok = readWholeFile(path, text, exists, cut, opened);
    if (!ok || !exists) {
        c.files.erase(path);
        return {ok, false, nullptr};
    }
    if (cut) warnCut(path, opened.st_size);
    known = c.files.find(path);
    std::shared_ptr<const FileText> file =
        known != c.files.end() && known->second.file->text == text && known->second.file->cut == cut
            ? known->second.file
            : indexed(std::move(text), cut);
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    c.files[path] = {opened.st_dev,
                     opened.st_ino,
                     opened.st_size,
                     opened.st_mtim,
                     opened.st_ctim,
                     nanoseconds(opened.st_ctim) + settledNs <= nanoseconds(now),
                     file};
    return {true, true, file};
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
    std::string_view wantedSection = trimmed(section);
    std::string_view wantedKey = trimmed(key);
    if (wantedSection.empty() || wantedKey.empty()) return std::nullopt;
    const Loaded loaded = loadFile(diskPath(file));
    if (!loaded.ok || !loaded.exists) return std::nullopt;
    const auto& values = loaded.file->values;
    // The names asked for are the program's text already.
    const auto inSection = values.find(lowered(wantedSection));
    if (inSection == values.end()) return std::nullopt;
    const auto value = inSection->second.find(lowered(wantedKey));
    if (value == inSection->second.end()) return std::nullopt;
    return value->second;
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
    const Loaded loaded = loadFile(path);
    // A file cut at the read limit is not written back: the rest would be lost.
    if (!loaded.ok || (loaded.exists && loaded.file->cut)) return false;
    const bool exists = loaded.exists;
    const std::string text = exists ? loaded.file->text : std::string();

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

std::size_t iniFileParses() {
    return parses;
}

void forgetIniFiles() {
    cache().files.clear();
}

}  // namespace settings
