#include "settings/settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/paths.h"
#include "settings/ini.h"
#include "text/cp1252.h"

namespace settings {

namespace {

// Folders as the platform gives them, UTF-8.
std::string userFolderOnDisk() {
    return platform::userConfigHome() + "/Kirano";
}

std::string settingsFolderOnDisk() {
    std::string user = userFolderOnDisk();
    if (platform::fileExists(user + "/" + settingsFileName)) return user;
    std::string windows = platform::dataRoot();
    if (platform::fileExists(windows + "/" + settingsFileName)) return windows;
    return user;
}

// The player's own file: every write goes there.
std::string userFilePath() {
    return text::utf8ToCp1252(userFolderOnDisk()) + "/" + settingsFileName;
}

std::string programFolder() {
    return text::utf8ToCp1252(platform::executableDir());
}

bool isBlankByte(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool sameName(std::string_view a, std::string_view b) {
    while (!a.empty() && isBlankByte(a.front())) a.remove_prefix(1);
    while (!a.empty() && isBlankByte(a.back())) a.remove_suffix(1);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The value as stored: the player's file, and where that has none (or an
// empty one), the installation's. A bare name is the data root's file.
std::string storedSetting(const std::string& section, const std::string& key) {
    std::string value = readIniValue(section, key, "", userFilePath());
    if (value.empty()) value = readIniValue(section, key, "", settingsFileName);
    return value;
}

// True when value[at ...] is `ats` "@" followed by a folder separator.
bool macroAt(const std::string& value, std::size_t at, std::size_t ats) {
    if (at + ats >= value.size()) return false;
    for (std::size_t i = 0; i < ats; ++i)
        if (value[at + i] != '@') return false;
    return value[at + ats] == '\\' || value[at + ats] == '/';
}

// Expands the macros of a value left to right. The inserted folders are not
// scanned again, so a folder whose name holds "@/" cannot make it loop. Inside
// the program-folder setting itself, "@\" stands for the running program's
// folder: that setting naming itself would otherwise recurse without end.
// Each folder is looked up once however many macros name it, and the result
// is kept within the value buffer, as a value read from the file is: a value
// made of thousands of macros must not cost a settings read each, nor grow
// without end.
std::string expandValue(const std::string& value, bool isProgramFolderSetting) {
    if (value == "@") return programFolder();
    std::optional<std::string> settingsDir, programDir;
    const std::size_t limit = iniValueBufferSize - 1;
    std::string out;
    bool expanded = false, cut = false;
    std::size_t i = 0;
    while (i < value.size() && !cut) {
        const std::string* folder = nullptr;
        std::size_t replaced = 0;
        if (macroAt(value, i, 2)) {
            if (!settingsDir) settingsDir = settingsFolder();
            folder = &*settingsDir;
            replaced = 2;
        } else if (macroAt(value, i, 1)) {
            if (!programDir) {
                programDir = isProgramFolderSetting
                                 ? std::string()
                                 : expandValue(storedSetting("KIRANO", "PGMKIRANO"), true);
                if (programDir->empty() || (*programDir)[0] == '@') programDir = programFolder();
            }
            folder = &*programDir;
            replaced = 1;
        } else {
            out += value[i++];
            cut = out.size() > limit;
            continue;
        }
        out += *folder;
        i += replaced;
        expanded = true;
        cut = out.size() > limit;
    }
    if (cut) {
        out.resize(limit);
        std::fprintf(stderr, "kirano: valor com mais de %zu bytes depois das pastas; cortado\n",
                     limit);
    }
    // Only a value that took a folder is surely a path; others may hold a "\" of their own.
    if (expanded)
        for (char& c : out)
            if (c == '\\') c = '/';
    return out;
}

}  // namespace

std::string settingsFolder() {
    return text::utf8ToCp1252(settingsFolderOnDisk());
}

std::string readSetting(const std::string& section, const std::string& key) {
    return expandValue(storedSetting(section, key),
                       sameName(section, "KIRANO") && sameName(key, "PGMKIRANO"));
}

std::string readSettingOr(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    std::string value = readSetting(section, key);
    std::size_t begin = 0, end = value.size();
    while (begin < end && isBlankByte(value[begin])) ++begin;
    while (end > begin && isBlankByte(value[end - 1])) --end;
    if (begin == end) {
        // A key the installation has, empty or not, stays the installation's:
        // a copy in the player's file would hide a later version's default.
        if (!findIniValue(section, key, settingsFileName)) writeSetting(section, key, defaultValue);
        return defaultValue;
    }
    return value.substr(begin, end - begin);
}

std::optional<int> parseWholeNumber(std::string_view value) {
    while (!value.empty() && isBlankByte(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlankByte(value.back())) value.remove_suffix(1);
    bool negative = !value.empty() && value.front() == '-';
    if (negative) value.remove_prefix(1);
    // Nine digits always fit in an int.
    if (value.empty() || value.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

int wholeNumberOr(std::string_view value, int fallback, int lowest, int highest) {
    std::optional<int> n = parseWholeNumber(value);
    return n && *n >= lowest && *n <= highest ? *n : fallback;
}

bool switchOn(std::string_view value) {
    return !value.empty() && value.front() != 'N' && value.front() != 'n';
}

bool saysYes(std::string_view value) {
    return !value.empty() && (value.front() == 'S' || value.front() == 's');
}

int readNumber(const std::string& section, const std::string& key, int fallback, int lowest,
               int highest) {
    return wholeNumberOr(readSetting(section, key), fallback, lowest, highest);
}

bool readSwitch(const std::string& section, const std::string& key) {
    return switchOn(readSetting(section, key));
}

bool readYesOr(const std::string& section, const std::string& key,
               const std::string& defaultValue) {
    return saysYes(readSettingOr(section, key, defaultValue));
}

namespace {

// Makes each missing folder of path, as mkdir -p would, with the given mode.
void makeFolders(const std::string& path, mode_t mode) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), mode);
        if (slash == std::string::npos) return;
    }
}

}  // namespace

void writeSetting(const std::string& section, const std::string& key, const std::string& value) {
    // The player's folder is ours to create, and its XDG parent, private as
    // XDG asks; a failure shows up as a failed write below.
    if (!platform::directoryExists(userFolderOnDisk())) makeFolders(userFolderOnDisk(), 0700);
    writeIniValue(section, key, value, userFilePath());
}

std::size_t lastCharPos(char c, const std::string& text) {
    std::size_t at = text.rfind(c);
    return at == std::string::npos ? 0 : at + 1;
}

void resetSettings() {
    forgetIniFiles();
}

}  // namespace settings
