// krarq: the file chooser. A spoken one-line text field in which the player
// types a file name, or presses Up or Down to walk a spoken list of the
// matching files of a folder (sorted by name, numbers in natural order,
// accents ignored), search it by part of a name, and pick one with Enter.
//
// Names on disk are UTF-8; the chooser shows and speaks them in cp1252 and
// keeps each entry's name on disk beside the shown one, so a name that cp1252
// cannot hold is still listed and can be opened (see diskPath).
// Folders are written with "/". The chooser keeps a folder of its own (see
// setFolder): names are listed and opened relative to it, and the process's
// working folder never changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krarq {

// Attribute bits of an entry, as the directory search reports them.
constexpr uint32_t attrReadOnly = 0x01;
constexpr uint32_t attrHidden = 0x02;  // name begins with "."
constexpr uint32_t attrSystem = 0x04;  // neither a file nor a folder (device, pipe, socket)
constexpr uint32_t attrVolume = 0x08;  // never on this platform
constexpr uint32_t attrFolder = 0x10;
constexpr uint32_t attrArchive = 0x20;  // an ordinary file

struct TMySearchRec {
    std::string name;       // long name, cp1252 (what is shown and spoken)
    std::string shortName;  // DOS-style alias, cp1252
    uint32_t attributes = 0;
    int32_t size = 0;  // bytes, capped at the largest 32-bit value
    int32_t time = 0;  // packed DOS date and time of the last change
    bool marked = false;
    std::string diskName;  // the name on disk, UTF-8
    // The folder the entry was found in when it is not the listed one (UTF-8),
    // or, for the caller's own first entry, "" with attributes 0.
    std::string otherFolder;
};

// What a caller may add to the plain list of the chooser's folder (the list
// that Up or Down opens on an empty text field): an entry of its own, first
// and never sorted, that is not a file; and the matching files of other
// folders, listed after the folder's own (each folder's in its own sort mode,
// as sortFileList) and answered with their folder.
struct TExtraFolder {
    std::string folder;  // UTF-8
    std::string pattern;
    int sortMode = 0;
};
struct TListExtras {
    std::string firstEntry;  // cp1252; "" for none
    std::vector<TExtraFolder> folders;
};

// A choice: the name as chooseFile answers it, or the caller's first entry;
// cancelled when Esc left the text field or the list.
struct TChoice {
    std::string name;
    bool firstEntry = false;
    bool cancelled = false;
};

// The text field with its list (start-up passes 10 and "*.SUD"). Answers the
// typed or chosen name (cp1252), empty for nothing chosen. A typed name that
// is no file is looked for as the list would show it, case and accents aside:
// the name itself, the name with the pattern's extension ("a" for "a.sud"),
// or the one name that begins with it; failing those it is answered as typed.
// With a pattern "*.EXT" the list says its entries without ".EXT".
std::string chooseFile(int rows, const std::string& pattern);
// The same with the caller's extras in the plain list. With a first entry
// the list opens even on a folder with no matching file.
TChoice chooseFrom(int rows, const std::string& pattern, const TListExtras& extras);

// Lists the entries of the folder part of `text` (the chooser's folder when none)
// that match its pattern list ("|"-separated, a lone vowel standing for all its
// accented forms) and the attribute filter, sorted by `sortMode`, in the screen
// rectangle given, and answers the long name picked (with the listed folder in
// front when that is not the chooser's folder), "@TAB@" for Tab, or "" for
// nothing.
std::string pickFromList(int left, int top, int right, int bottom, const std::string& text,
                         uint32_t filter, int sortMode);

// The entries of `folder` (UTF-8; the working folder when empty) matching the
// pattern list and filter; none when the folder cannot be read.
std::vector<TMySearchRec> buildFileList(const std::string& patternList, uint32_t filter,
                                        const std::string& folder = {});
// 0 by name (accents folded, a leading number in natural order), 1 by extension
// then name, 2 by size, 3 by time stamp.
void sortFileList(std::vector<TMySearchRec>& list, int sortMode);

// Whether a name matches a DOS wildcard pattern ("*", "?"), without regard to
// case; "X.*" also matches a name without an extension.
bool matchesPattern(const std::string& pattern, const std::string& name);
// The DOS-style short name: a name already in 8.3 form upper-cased, else the
// first six characters of the base, "~1" and the first three of the extension.
std::string shortNameFor(const std::string& longName);

// The spoken search-text input of the list: answers the text and sets endKey
// to 13 (Enter) or 27 (Esc, the text then empty).
std::string readSearchText(uint8_t& endKey);

// The path on disk (UTF-8) of a name the chooser answered: the kept name on
// disk for its last answer, the UTF-8 form of any other cp1252 name; a
// relative one taken from the chooser's folder.
std::string diskPath(const std::string& chosenName);

// The chooser's folder (UTF-8), where relative names are listed and opened;
// empty, as at start, for the program's working folder.
void setFolder(const std::string& folder);
const std::string& folder();

// Back to the start of the run: no search text, no last answer, the working
// folder (tests).
void resetChooser();

}  // namespace krarq
