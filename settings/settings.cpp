#include "settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <string_view>

#include "platform/paths.h"
#include "settings/ini.h"
#include "text/cp1252.h"

namespace settings {

namespace {

bool fallbackOn = false;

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

std::string settingsFilePath() {
    return settingsFolder() + "/" + settingsFileName;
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

// The value as stored: the settings file, then the legacy copy when that is on.
std::string storedSetting(const std::string& section, const std::string& key) {
    std::string value = readIniValue(section, key, "", settingsFilePath());
    if (value.empty() && fallbackOn) value = readIniValue(section, key, "", settingsFileName);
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
std::string expandValue(std::string value, bool isProgramFolderSetting) {
    if (value == "@") return programFolder();
    bool expanded = false;
    std::size_t i = 0;
    while (i < value.size()) {
        std::string folder;
        std::size_t replaced = 0;
        if (macroAt(value, i, 2)) {
            folder = settingsFolder();
            replaced = 2;
        } else if (macroAt(value, i, 1)) {
            if (!isProgramFolderSetting)
                folder = expandValue(storedSetting("KIRANO", "PGMKIRANO"), true);
            if (folder.empty() || folder[0] == '@') folder = programFolder();
            replaced = 1;
        } else {
            ++i;
            continue;
        }
        value.replace(i, replaced, folder);
        i += folder.size() + 1;
        expanded = true;
    }
    // Only a value that took a folder is surely a path; others may hold a "\" of their own.
    if (expanded)
        for (char& c : value)
            if (c == '\\') c = '/';
    return value;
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
        writeSetting(section, key, defaultValue);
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

// The installation's settings file copied whole into the user's folder (by a
// temporary file renamed into place), so the user's own file starts with every
// default the installation had.
bool copyToUserFolder(const std::string& installed, const std::string& userFolder) {
    std::ifstream in(installed, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) return false;
    const std::string target = userFolder + "/" + settingsFileName, temporary = target + ".novo";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes.str();
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

void writeSetting(const std::string& section, const std::string& key, const std::string& value) {
    std::string folder = settingsFolderOnDisk();
    const std::string user = userFolderOnDisk();
    const std::string installed = folder + "/" + settingsFileName;
    const bool installedReadOnly = folder != user && ::access(installed.c_str(), W_OK) != 0;
    if (installedReadOnly || (folder == user && !platform::directoryExists(folder))) {
        // The user folder is ours to create (and its XDG parent, as XDG asks);
        // failures show up as a failed write below.
        mkdir(platform::userConfigHome().c_str(), 0700);
        mkdir(user.c_str(), 0700);
    }
    // An installation's file the user cannot write (a system-wide install):
    // the setting would be lost, so it goes into the user's own copy instead.
    if (installedReadOnly && copyToUserFolder(installed, user)) folder = user;
    writeIniValue(section, key, value, text::utf8ToCp1252(folder) + "/" + settingsFileName);
    if (fallbackOn && platform::fileExists(platform::dataRoot() + "/" + settingsFileName))
        writeIniValue(section, key, value, settingsFileName);
}

std::size_t lastCharPos(char c, const std::string& text) {
    std::size_t at = text.rfind(c);
    return at == std::string::npos ? 0 : at + 1;
}

void setLegacyFallback(bool on) {
    fallbackOn = on;
}

bool legacyFallback() {
    return fallbackOn;
}

void resetSettings() {
    fallbackOn = false;
    forgetIniFiles();
}

}  // namespace settings
