// The game's files: puzzle files (*.SUD) and the work file share one format, a
// text in which the first 81 cell characters count ("1"-"9" digits; "0", ".",
// "-", "*" empty; CR and LF skipped anywhere; the rest after the 81st cell
// ignored). Anything else among the cells, or fewer than 81 cells, is refused.
// Writes go to a temporary file in the same folder that is then renamed over
// the target, so a failed write leaves the old file as it was.
// Nothing here speaks: each operation returns its result with the message the
// caller shows for it. File names are cp1252 and become UTF-8 on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/suvars.h"

namespace suarq {

enum class FileStatus : uint8_t {
    ok,
    cannotOpen,   // missing, unreadable, or a folder
    malformed,    // characters outside the format, or fewer than 81 cells
    writeFailed,  // the new file could not be written or put in place
};

struct TFileResult {
    FileStatus status = FileStatus::ok;
    const char* messageKey = "";  // catalogue key of the message to show; "" for none
    bool ok() const { return status == FileStatus::ok; }
};

// Reads the cells of a file's bytes into out (values and clue flags); out is
// left untouched unless the text is well formed.
FileStatus parseBoardText(std::string_view bytes, suvars::TBoard& out);
// The written form: 81 digits "0"-"9", row by row, then CR LF.
std::string formatBoard(const suvars::TBoard& board);

// One reader and one writer for every file of the game.
TFileResult readBoardFile(const std::string& name, suvars::TBoard& out);
TFileResult writeBoardFile(const std::string& name, const suvars::TBoard& board);

// The game state's board from and to a file: loadGame replaces values and
// clue flags only on success ("SUARQNAO" otherwise); saveGame answers
// "SUSALVO" or "SUERRGRV".
TFileResult loadGame(const std::string& name);
TFileResult saveGame(const std::string& name);

// Start-up's copy of the chosen puzzle into the work file, line by line with
// CR LF. A puzzle that cannot be read or is not in the format is refused
// with "SUARQNAO" and the work file stays as it was.
TFileResult copyPuzzleFile(const std::string& puzzleName, const std::string& workName);
// The same with the puzzle's name as it is on disk (UTF-8), for names the file
// chooser listed that cp1252 cannot spell.
TFileResult copyPuzzleFromDisk(const std::string& puzzleDiskPath, const std::string& workName);

// A cp1252 file name as it is spelled on disk (UTF-8).
std::string diskName(const std::string& name);

// Any other small file of the game, by the same reader and writer: false when
// it cannot be read (or holds more than limit bytes), or cannot be written
// and put in place (the old file is then kept).
bool readSmallFile(const std::string& name, size_t limit, std::string& bytes);
bool writeFileSafely(const std::string& name, std::string_view bytes);

// A small file's lines, each without its CR LF or LF, into `lines`; false when
// there are more than it holds, or the last line has no line end (a file cut
// in the middle of a line). `count` is how many were read.
bool splitWholeLines(std::string_view bytes, std::span<std::string_view> lines, size_t& count);

// A line of decimal digits only, at most maxDigits of them, as its value.
bool parseDigits(std::string_view line, size_t maxDigits, int32_t& value);

// What copyPuzzleFromDisk would write into the work file, and the board it holds.
TFileResult puzzleCopyText(const std::string& puzzleDiskPath, std::string& copy,
                           suvars::TBoard& board);

// ---- The steps of a replacement, for saves of more than one file (disk paths) ----

// The file a write to this path changes: through symbolic links to the file
// they name, so a linked file stays linked.
std::string writeTarget(const std::string& diskPath);
// Absent, or a regular file with a write permission bit.
bool replaceable(const std::string& diskPath);
// The one temporary name used beside a target.
std::string tempName(const std::string& target);
// Writes bytes into temp with the permissions of `like` when it exists, synced
// to the disk; false (temp removed) on any failure.
bool writeSynced(const std::string& temp, std::string_view bytes, const std::string& like);
// Makes the renames done in the path's folder last.
void syncFolderOf(const std::string& diskPath);

}  // namespace suarq
