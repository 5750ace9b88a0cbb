#include "game/suarq.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/datafile.h"
#include "text/cp1252.h"

namespace suarq {

namespace {

// A puzzle file is a few lines; anything far bigger is not one.
constexpr size_t maxPuzzleBytes = 1 << 20;

// The texts of these keys are in the message catalogue (game/sumsg).
const TFileResult loadedOk{FileStatus::ok, ""};
const TFileResult savedOk{FileStatus::ok, "SUSALVO"};

TFileResult missingGame(FileStatus status) {
    return {status, "SUARQNAO"};
}
TFileResult writeError() {
    return {FileStatus::writeFailed, "SUERRGRV"};
}

// Reads at most limit bytes; false when the file cannot be opened or read,
// or is not a regular file (a FIFO would wait for a writer).
bool readFile(const std::string& path, size_t limit, std::string& bytes, bool& tooBig) {
    return platform::readDataFile(path, limit, bytes, tooBig);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Writes the bytes beside the target and renames them over it; on any
// failure the temporary file is removed and the target is left alone.
bool replaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = writeTarget(path);
    if (!replaceable(target)) return false;
    const std::string temp = tempName(target);
    if (!writeSynced(temp, bytes, target)) return false;
    if (::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace

std::string writeTarget(const std::string& diskPath) {
    std::string path = diskPath;
    // A chain of links is followed a few steps, a dangling one included: the
    // file it names is the one to make.
    for (int step = 0; step < 8; ++step) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char link[4096];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) break;
        const std::string to(link, size_t(n));
        const size_t slash = path.rfind('/');
        path =
            to.starts_with("/") || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    return path;
}

bool replaceable(const std::string& diskPath) {
    struct stat st {};
    if (::stat(diskPath.c_str(), &st) != 0) return errno == ENOENT;
    // A read-only file stays read-only, for root as well.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string tempName(const std::string& target) {
    return target + ".~novo";
}

bool writeSynced(const std::string& temp, std::string_view bytes, const std::string& like) {
    // The name is fixed, so a save cut short leaves at most this one file,
    // which the next save replaces and a start clears.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    struct stat old {};
    bool good = writeAll(fd, bytes);
    if (good && ::stat(like.c_str(), &old) == 0) good = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (good) good = ::fsync(fd) == 0;
    if (::close(fd) != 0) good = false;
    if (!good) ::unlink(temp.c_str());
    return good;
}

void syncFolderOf(const std::string& diskPath) {
    const size_t slash = diskPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : diskPath.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string diskName(const std::string& name) {
    return text::cp1252ToUtf8(name);
}

FileStatus parseBoardText(std::string_view bytes, suvars::TBoard& out) {
    suvars::TBoard board;
    int cell = 0;
    for (char ch : bytes) {
        if (cell == 81) break;  // the rest of the file is ignored
        if (ch == '\r' || ch == '\n') continue;
        int value;
        if (ch >= '0' && ch <= '9')
            value = ch - '0';
        else if (ch == '.' || ch == '-' || ch == '*')
            value = 0;
        else
            return FileStatus::malformed;
        board.cell[cell % 9][cell / 9] = uint8_t(value);
        board.clue[cell % 9][cell / 9] = value != 0;
        ++cell;
    }
    if (cell < 81) return FileStatus::malformed;
    out = board;
    return FileStatus::ok;
}

std::string formatBoard(const suvars::TBoard& board) {
    std::string text;
    text.reserve(83);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            text += char('0' + (board.cell[c][r] <= 9 ? board.cell[c][r] : 0));
    text += "\r\n";
    return text;
}

bool readSmallFile(const std::string& name, size_t limit, std::string& bytes) {
    bool tooBig = false;
    return !name.empty() && readFile(diskName(name), limit, bytes, tooBig) && !tooBig;
}

bool splitWholeLines(std::string_view bytes, std::span<std::string_view> lines, size_t& count) {
    count = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos || count == lines.size()) return false;
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines[count++] = line;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

bool parseDigits(std::string_view line, size_t maxDigits, int32_t& value) {
    if (line.empty() || line.size() > maxDigits) return false;
    int32_t read = 0;
    for (char ch : line) {
        if (ch < '0' || ch > '9') return false;
        read = read * 10 + (ch - '0');
    }
    value = read;
    return true;
}

bool writeFileSafely(const std::string& name, std::string_view bytes) {
    return !name.empty() && replaceFile(diskName(name), bytes);
}

TFileResult readBoardFile(const std::string& name, suvars::TBoard& out) {
    std::string bytes;
    bool tooBig = false;
    if (name.empty() || !readFile(diskName(name), maxPuzzleBytes, bytes, tooBig))
        return missingGame(FileStatus::cannotOpen);
    // A file too big to be a puzzle is parsed from its first part only: the
    // cells are all at the start, and what follows them is ignored anyway.
    if (parseBoardText(bytes, out) != FileStatus::ok) return missingGame(FileStatus::malformed);
    return loadedOk;
}

TFileResult writeBoardFile(const std::string& name, const suvars::TBoard& board) {
    if (name.empty() || !replaceFile(diskName(name), formatBoard(board))) return writeError();
    return savedOk;
}

TFileResult loadGame(const std::string& name) {
    suvars::TBoard board;
    const TFileResult result = readBoardFile(name, board);
    if (result.ok()) suvars::setBoard(board);
    return result;
}

TFileResult saveGame(const std::string& name) {
    return writeBoardFile(name, suvars::board());
}

TFileResult copyPuzzleFile(const std::string& puzzleName, const std::string& workName) {
    return copyPuzzleFromDisk(puzzleName.empty() ? std::string() : diskName(puzzleName), workName);
}

TFileResult puzzleCopyText(const std::string& puzzleDiskPath, std::string& copy,
                           suvars::TBoard& board) {
    std::string bytes;
    bool tooBig = false;
    if (puzzleDiskPath.empty() || !readFile(puzzleDiskPath, maxPuzzleBytes, bytes, tooBig))
        return missingGame(FileStatus::cannotOpen);
    suvars::TBoard check;
    if (tooBig || parseBoardText(bytes, check) != FileStatus::ok)
        return missingGame(FileStatus::malformed);
    // Line by line, each line written back with CR LF.
    copy.clear();
    copy.reserve(bytes.size() + 32);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r') --end;
        copy.append(bytes, start, end - start);
        copy += "\r\n";
        start = next;
    }
    board = check;
    return loadedOk;
}

TFileResult copyPuzzleFromDisk(const std::string& puzzleDiskPath, const std::string& workName) {
    std::string copy;
    suvars::TBoard board;
    const TFileResult read = puzzleCopyText(puzzleDiskPath, copy, board);
    if (!read.ok()) return read;
    if (workName.empty() || !replaceFile(diskName(workName), copy)) return writeError();
    return loadedOk;
}

}  // namespace suarq
