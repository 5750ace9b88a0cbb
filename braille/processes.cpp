#include "braille/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <vector>

namespace braille {

namespace {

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

}  // namespace

bool processRunning(const std::string& name) {
    const std::string wanted = withoutExe(lower(name));
    if (wanted.empty()) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        for (const std::string& path : namesOf(std::string("/proc/") + entry->d_name)) {
            std::string full = lower(path);
            if (withoutExe(full) == wanted || withoutExe(baseName(full)) == wanted) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    closedir(proc);
    return found;
}

}  // namespace braille
