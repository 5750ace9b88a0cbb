// Folders and their entries: what a folder holds, what one entry is, and how a
// name relative to a folder becomes a path. Paths are UTF-8. Nothing here
// changes the process's working folder: callers keep their own folder as a
// path and hand it in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class EntryKind { file, folder, other };  // other: device, pipe, socket

struct EntryInfo {
    EntryKind kind = EntryKind::other;
    int64_t size = 0;      // bytes
    int64_t modified = 0;  // seconds since 1970 of the last change
    bool ownerCanWrite = false;
};

// The names in `folder` ("" is the working folder), without "." and "..", in
// the order the system gives them; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> listFolder(const std::string& folder);
// What `path` is, following links; nothing when it is missing (or a dangling link).
std::optional<EntryInfo> entryInfo(const std::string& path);
// `name` taken from `folder`: an absolute name or an empty folder leaves it as
// it is, else the two joined with one "/".
std::string pathIn(const std::string& folder, const std::string& name);
// The folder with one "/" at its end, for names to be appended; "" stays "".
std::string withTrailingSlash(std::string folder);
// The absolute form of an existing path, links resolved ("" is the working
// folder); empty when it does not exist.
std::string resolvedPath(const std::string& path);
// The process's working folder, absolute; empty when it is gone. Read only:
// nothing in the programs changes it.
std::string workingFolder();

}  // namespace platform
