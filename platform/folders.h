// Folders and their entries: what a folder holds, what one entry is, how a
// name relative to a folder becomes a path, and a player's files carried from
// an old folder to a new one. Paths are UTF-8. Nothing here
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

// Makes `folder` and every missing folder above it, private to the user
// (0700), as XDG asks of its base folders. True when it is a folder afterwards.
bool makeFolders(const std::string& folder);

// Brings the entry `name` of `oldFolder` to `newFolder`, for a player's files
// that an earlier version kept elsewhere: when `newFolder` has nothing by that
// name and `oldFolder` has it, a file is copied and a folder is copied with
// the files directly in it (what it holds deeper is left behind). Each file
// is written under a temporary name in its new folder and given its own name
// when whole (a folder likewise once all its files are in), so a failure never
// leaves a cut file under the name; the old entry is only read. `newFolder` is made as makeFolders
// does. True when `newFolder` holds `name` afterwards (also when it already did): false when there
// was nothing to bring or the copy failed.
bool carryForward(const std::string& oldFolder, const std::string& newFolder,
                  const std::string& name);

}  // namespace platform
