/*
 * Locates the running program, derives the data root from its folder, and builds the user's
 * folders from the environment. Each call reads the link, the environment or the disk afresh, so a
 * changed variable shows at the next call. Folder names pass through one helper that trims their
 * trailing slashes.
 */
#include "platform/paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the count.
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string executableDir() {
    std::string path = executablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The size check keeps "/" from becoming empty.
static std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string dataRoot() {
    if (const char* root = std::getenv("KIRANO_DATA_ROOT"); root && *root)
        return withoutTrailingSlash(root);
    std::string dir = executableDir();
    size_t slash = dir.rfind('/');
    // A program in /opt/app/bin gets /opt/app/share/karumi; one in /bin gets /share/karumi.
    std::string parent = slash == std::string::npos || slash == 0 ? "" : dir.substr(0, slash);
    return parent + "/share/karumi";
}

// An XDG base folder: the variable when it names an absolute path (a relative
// one is to be ignored), else the fallback below $HOME.
static std::string xdgFolder(const char* variable, const char* belowHome) {
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/')
        return withoutTrailingSlash(xdg);
    const char* home = std::getenv("HOME");
    return withoutTrailingSlash(std::string(home && *home ? home : "") + belowHome);
}

std::string userConfigHome() {
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string userStateHome() {
    return xdgFolder("XDG_STATE_HOME", "/.local/state");
}

bool fileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
