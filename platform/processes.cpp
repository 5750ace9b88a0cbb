#include "platform/processes.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/folders.h"

namespace platform {

namespace {

constexpr const char* processTable = "/proc";

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutExe(const std::string& text) {
    return text.size() > 4 && text.compare(text.size() - 4, 4, ".exe") == 0
               ? text.substr(0, text.size() - 4)
               : text;
}

// The last part of a path written with "/" or "\".
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names a process goes by: its executable's path and the name it was started
// under (the kernel's short name and the first argument, both as Wine keeps them).
std::vector<std::string> namesOf(const std::string& folder) {
    std::vector<std::string> names;
    char target[4096];
    ssize_t n = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) names.emplace_back(target, static_cast<size_t>(n));
    std::string line;
    if (std::getline(std::ifstream(folder + "/comm"), line)) names.push_back(line);
    if (std::getline(std::ifstream(folder + "/cmdline", std::ios::binary), line, '\0') &&
        !line.empty())
        names.push_back(line);
    return names;
}

// The parent's process id from the "stat" line, 0 when it cannot be read. The
// short name in parentheses may hold spaces and parentheses itself, so the
// fields are counted from the last ")": the state, then the parent.
int parentOf(const std::string& folder) {
    std::string line;
    if (!std::getline(std::ifstream(folder + "/stat"), line)) return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) return 0;
    return std::atoi(line.c_str() + close + 4);
}

bool goesBy(const std::string& folder, const std::string& wanted) {
    for (const std::string& path : namesOf(folder)) {
        std::string full = lower(path);
        if (withoutExe(full) == wanted || withoutExe(baseName(full)) == wanted) return true;
    }
    return false;
}

}  // namespace

bool processRunning(const std::string& name, ProcessScope scope) {
    const std::string wanted = withoutExe(lower(name));
    if (wanted.empty()) return false;
    const auto entries = listFolder(processTable);
    if (!entries) return false;
    for (const std::string& entry : *entries) {
        if (!std::isdigit(static_cast<unsigned char>(entry[0]))) continue;
        const std::string folder = pathIn(processTable, entry);
        if (scope.parent != 0 && parentOf(folder) != scope.parent) continue;
        if (goesBy(folder, wanted)) return true;
    }
    return false;
}

}  // namespace platform
