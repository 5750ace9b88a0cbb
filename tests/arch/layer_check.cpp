// Reads the layer table and every `#include "..."` of the tree's sources, and
// fails on an include that runs up or across the layers.
//
//   layer_check ROOT TABLE
//
// TABLE lines (# starts a comment):
//   layer RANK NAME PATH...   a layer: folders end with "/", other paths name
//                             files by their start ("sound/wav." is wav.h and
//                             wav.cpp); a file is in the layer of its longest
//                             matching path
//   allow FILE INCLUDED       an include let through although it breaks the
//                             order (a known exception, to be removed)
// A file may include its own layer and layers of a lower rank. Every source
// file must be in a layer, and every exception must still occur, so the table
// cannot fall behind the tree. Folders holding a CMakeCache.txt (build trees)
// and hidden folders are not read. Exit status 0 when all holds, 1 on a
// finding (each printed as file:line), 2 when the table cannot be read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    int rank = 0;
    std::string name;
};

struct Table {
    std::vector<Layer> layers;
    std::vector<std::pair<std::string, size_t>> paths;           // path, index into layers
    std::map<std::pair<std::string, std::string>, int> allowed;  // (file, include) -> table line
};

bool readTable(const fs::path& file, Table& table) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return false;
    }
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "layer") {
            Layer layer;
            std::string path;
            if (!(words >> layer.rank >> layer.name >> path)) {
                std::fprintf(stderr, "%s:%d: layer RANK NAME PATH... expected\n", file.c_str(),
                             lineNo);
                return false;
            }
            table.layers.push_back(layer);
            do table.paths.emplace_back(path, table.layers.size() - 1);
            while (words >> path);
        } else if (kind == "allow") {
            std::string from, to, extra;
            if (!(words >> from >> to) || (words >> extra)) {
                std::fprintf(stderr, "%s:%d: allow FILE INCLUDED expected\n", file.c_str(), lineNo);
                return false;
            }
            table.allowed[{from, to}] = lineNo;
        } else {
            std::fprintf(stderr, "%s:%d: unknown line \"%s\"\n", file.c_str(), lineNo,
                         kind.c_str());
            return false;
        }
    }
    return true;
}

// The layer of a file named from the root, by its longest matching path.
std::optional<size_t> layerOf(const Table& table, const std::string& file) {
    std::optional<size_t> found;
    size_t longest = 0;
    for (const auto& [path, layer] : table.paths)
        if (file.compare(0, path.size(), path) == 0 && path.size() > longest)
            found = layer, longest = path.size();
    return found;
}

bool isSource(const fs::path& p) {
    static const std::set<std::string> kinds = {".cpp", ".cc", ".c", ".h", ".hpp", ".hh", ".inc"};
    return kinds.count(p.extension().string()) > 0;
}

std::vector<std::string> sourcesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            if (p.filename().string().front() == '.' || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
        } else if (it->is_regular_file() && isSource(p)) {
            files.push_back(p.lexically_relative(root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What a quoted include names, from the root: beside the including file when
// it is there (as the compiler looks first), else from the root.
std::string resolve(const fs::path& root, const std::string& file, const std::string& included) {
    const fs::path beside = (fs::path(file).parent_path() / included).lexically_normal();
    if (fs::exists(root / beside)) return beside.generic_string();
    return fs::path(included).lexically_normal().generic_string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layer_check ROOT TABLE\n");
        return 2;
    }
    const fs::path root = argv[1];
    Table table;
    if (!readTable(argv[2], table)) return 2;
    int findings = 0;
    for (const auto& [path, layer] : table.paths)
        if (path.back() == '/' && !fs::is_directory(root / path)) {
            std::printf("%s: layer %s names a folder that is not there\n", path.c_str(),
                        table.layers[layer].name.c_str());
            ++findings;
        }

    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::set<std::pair<std::string, std::string>> excused;
    std::set<std::string> matchedPaths;
    for (const std::string& file : sourcesUnder(root)) {
        const std::optional<size_t> from = layerOf(table, file);
        if (!from) {
            std::printf("%s: in no layer of the table\n", file.c_str());
            ++findings;
            continue;
        }
        for (const auto& [path, layer] : table.paths)
            if (file.compare(0, path.size(), path) == 0) matchedPaths.insert(path);
        std::ifstream in(root / file);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = resolve(root, file, m[1]);
            const std::optional<size_t> to = layerOf(table, target);
            if (!to || *to == *from) continue;  // outside the tree's layers, or its own
            const Layer& a = table.layers[*from];
            const Layer& b = table.layers[*to];
            if (b.rank < a.rank) continue;
            if (table.allowed.count({file, target})) {
                excused.insert({file, target});
                continue;
            }
            std::printf("%s:%d: %s -> %s runs %s (rank %d includes rank %d): \"%s\"\n",
                        file.c_str(), lineNo, a.name.c_str(), b.name.c_str(),
                        b.rank == a.rank ? "across" : "up", a.rank, b.rank, target.c_str());
            ++findings;
        }
    }
    for (const auto& [path, layer] : table.paths)
        if (path.back() != '/' && !matchedPaths.count(path)) {
            std::printf("%s: layer %s names files that are not there\n", path.c_str(),
                        table.layers[layer].name.c_str());
            ++findings;
        }
    for (const auto& [arrow, lineNo] : table.allowed)
        if (!excused.count(arrow)) {
            std::printf("%s:%d: exception %s -> %s no longer occurs: remove it\n", argv[2], lineNo,
                        arrow.first.c_str(), arrow.second.c_str());
            ++findings;
        }
    if (findings > 0) {
        std::printf("%d finding(s) against %s\n", findings, argv[2]);
        return 1;
    }
    std::printf("every include keeps to the layers of %s\n", argv[2]);
    return 0;
}
