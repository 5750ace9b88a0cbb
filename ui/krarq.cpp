#include "ui/krarq.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

#include "console/keyboard.h"
#include "console/keycodes.h"
#include "console/largeprint.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "speech/clips.h"
#include "speech/lineedit.h"
#include "speech/speech.h"
#include "text/chars.h"
#include "text/cp1252.h"
#include "ui/screenrect.h"

namespace krarq {

namespace {

namespace key = console::key;

constexpr int listBackground = 6;
constexpr int nameColour = 15, folderColour = 3, markedColour = 2, currentColour = 14;
// Travels as an ordinary answer string: pickWith returns it for Tab and chooseFrom compares
// against it, while callers of pickFromList receive it as it is.
const char* const tabAnswer = "@TAB@";

struct State {
    // The list of one pickFromList and its window.
    std::vector<TMySearchRec> list;
    int left = 1, top = 1, right = 1, bottom = 1;
    int first = 0;  // first visible entry
    std::string margin;
    // Kept for the whole run, so that a repeated search works in the next list too.
    std::string searchText;
    // The last answer and where it is on disk (relative to `folder` unless absolute).
    std::string lastShown, lastDisk;
    // Where names are listed and opened (UTF-8); empty for the working folder.
    std::string folder;
    // The last list was left with Esc (not with Enter past an end).
    bool escaped = false;
    // The extension the list leaves unsaid (".SUD" of "*.SUD"), "" for none.
    std::string quietExtension;
};

State& st() {
    // Created on first use and shared by all functions here. resetChooser assigns a new value to
    // the same object, so references to it stay valid.
    static State s;
    return s;
}

bool wildMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || text::upperCp1252(pattern[p]) ==
                                                                   text::upperCp1252(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The name as it is shown and spoken: cp1252, with "?" for what cp1252 cannot
// hold and for control bytes (which the screen would not show).
std::string shownName(const std::string& utf8) {
    // Different disk names can come out the same here, and the result cannot always be turned
    // back, which is why entries keep diskName as well.
    std::string text = text::utf8ToCp1252(utf8, '?');
    for (char& c : text)
        if (static_cast<uint8_t>(c) < 32) c = '?';
    return text;
}

// Gives at least one piece, even for empty text, and keeps empty pieces between adjacent
// separators. Callers that don't want those must skip them.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // When no separator is left, end is npos and substr simply takes the rest.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

// A lone vowel stands for itself with every accent.
std::string expandVowel(const std::string& piece) {
    if (piece.size() != 1) return piece;
    switch (text::upperAscii(piece[0])) {
        case 'A':
            return "|a|\xe1|\xe0|\xe3|\xe2|\xe4";
        case 'E':
            return "|e|\xc9|\xe8|\xea|\xeb";
        case 'I':
            return "|i|\xed|\xec|\xee|\xef";
        case 'O':
            return "|o|\xf3|\xf2|\xf4|\xf5|\xf6";
        case 'U':
            return "|u|\xfa|\xf9|\xfb|\xfc";
        default:
            return piece;
    }
}

// Packed DOS date and time: year - 1980, month, day, hour, minute, second / 2.
int32_t dosTime(time_t t) {
    struct tm local {};
    if (!localtime_r(&t, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980) return (1 << 21) | (1 << 16);  // 1 January 1980
    // The year has seven bits, so 127 years after 1980 is the most that fits.
    year = std::min(year, 2107);
    // The largest unit takes the highest bits, so comparing two stamps as unsigned numbers
    // compares their times. The arithmetic stays unsigned because later years reach the top bit.
    // Seconds are halved to fit five bits: 59 is stored as 29.
    uint32_t packed =
        static_cast<uint32_t>(year - 1980) << 25 | static_cast<uint32_t>(local.tm_mon + 1) << 21 |
        static_cast<uint32_t>(local.tm_mday) << 16 | static_cast<uint32_t>(local.tm_hour) << 11 |
        static_cast<uint32_t>(local.tm_min) << 5 | static_cast<uint32_t>(local.tm_sec / 2);
    return static_cast<int32_t>(packed);
}

// Fills out from the entry on disk. On false, out is left untouched and the caller must skip the
// entry.
bool entryOf(const std::string& folder, const std::string& diskName, TMySearchRec& out) {
    // Nothing for a dangling link.
    std::optional<platform::EntryInfo> info =
        platform::entryInfo(platform::pathIn(folder, diskName));
    if (!info) return false;
    // Whatever is neither a folder nor a regular file counts as a system entry, so taken drops it
    // unless the filter asks for those.
    uint32_t attr;
    if (info->kind == platform::EntryKind::folder)
        attr = attrFolder;
    else if (info->kind == platform::EntryKind::file)
        attr = attrArchive;
    else
        attr = attrSystem;
    // A leading dot marks a hidden file on Unix-like systems, and is mapped to the DOS attribute
    // here.
    if (diskName[0] == '.') attr |= attrHidden;
    if (!info->ownerCanWrite) attr |= attrReadOnly;
    out.diskName = diskName;
    out.name = shownName(diskName);
    out.shortName = shortNameFor(out.name);
    out.attributes = attr;
    // Larger sizes are capped: a file of 3 GB is reported as 2147483647. Folders and special
    // entries count as 0.
    out.size = info->kind == platform::EntryKind::file
                   ? static_cast<int32_t>(std::min<int64_t>(info->size, INT32_MAX))
                   : 0;
    out.time = dosTime(static_cast<time_t>(info->modified));
    out.marked = false;
    return true;
}

bool taken(uint32_t attr, uint32_t filter) {
    // The search itself hands out hidden, system and folder entries only when asked for.
    if (attr & (attrHidden | attrSystem | attrVolume | attrFolder) & ~filter) return false;
    // All bits of the filter must be present, not just one of them. Asking for hidden and archive
    // together therefore takes hidden files but not ordinary ones.
    if ((attr & filter) == filter) return true;
    return filter == attrArchive && !(attr & (attrFolder | attrVolume));
}

std::string nameKey(const std::string& name) {
    std::string key = speech::upperNoAccents(name);
    size_t digits = 0;
    while (digits < key.size() && text::isDigit(key[digits])) ++digits;
    if (digits > 0 && digits < 15) key.insert(0, 15 - digits, '0');
    return key;
}

// Without a dot the result is empty, so such names come first when sorting by extension. A name
// such as ".profile" counts as all extension here, unlike in shortNameFor.
std::string extensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// ".EXT" of a pattern that is "*.EXT" alone, "" for any other pattern.
std::string extensionOfPattern(const std::string& pattern) {
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    if (pattern.find_first_of("*?|/", 2) != std::string::npos) return {};
    return pattern.substr(1);
}

// Whether `name` ends with `extension`, case aside, and holds more than it.
bool endsWithExtension(const std::string& name, const std::string& extension) {
    return !extension.empty() && name.size() > extension.size() &&
           text::upperCp1252(name.substr(name.size() - extension.size())) ==
               text::upperCp1252(extension);
}

// An entry as the list says it: every name of the list ends the same way, so
// the extension asked for is no news.
std::string spokenName(const std::string& name) {
    const std::string& extension = st().quietExtension;
    return endsWithExtension(name, extension) ? name.substr(0, name.size() - extension.size())
                                              : name;
}

// Compares as unsigned bytes, so accented cp1252 letters sort after ASCII whether or not char is
// signed. When one text begins the other, the shorter comes first.
int compareBytes(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- The list window.

int count() {
    return static_cast<int>(st().list.size());
}

// The key loop lets the index rest at -1 or count(), just past either end, so it must be checked
// before any access to the list.
bool valid(int index) {
    return index >= 0 && index < count();
}

int lastVisible() {
    State& s = st();
    // May lie beyond the last entry when the list is shorter than the window.
    return s.first + (s.bottom - s.top);
}

void drawLine(int index, bool current) {
    State& s = st();
    // Indexes outside the list or the window are ignored, so callers need not check first.
    if (!valid(index)) return;
    int line = s.top + index - s.first;
    if (line < s.top || line > s.bottom) return;
    const TMySearchRec& e = s.list[static_cast<size_t>(index)];
    int width = s.right - s.left + 1;
    std::string text = e.name;
    // Pads or cuts the name to the width left after the margin, so each line fully covers what was
    // there. A window 20 wide with a margin of 1 leaves 19 characters.
    text.resize(static_cast<size_t>(std::max(0, width - static_cast<int>(s.margin.size()))), ' ');
    text = s.margin + text;
    // The current entry hides its mark colour; the mark shows once the line is redrawn as not
    // current.
    int colour = current                       ? currentColour
                 : e.marked                    ? markedColour
                 : (e.attributes & attrFolder) ? folderColour
                                               : nameColour;
    console::gotoXY(s.left, line);
    console::setTextBackground(listBackground);
    console::setTextColor(colour);
    console::writeBytes(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<uint16_t>(text.size()));
}

// Draws every visible entry as not current, so the caller has to highlight the current line
// afterwards. Rows below the last entry are left alone.
void drawAll() {
    State& s = st();
    for (int line = s.top; line <= s.bottom; ++line) {
        int index = s.first + line - s.top;
        if (index >= count()) break;
        drawLine(index, false);
    }
}

// Scrolls just far enough to show index. With 10 rows and first at 0, index 12 moves first to 3.
// An index past either end is allowed: scrolling stops at the first entry, or when the last one is
// in view.
void scrollTo(int index, bool redraw) {
    State& s = st();
    int old = s.first;
    while (index < s.first && s.first > 0) --s.first;
    while (index > lastVisible() && lastVisible() < count() - 1) ++s.first;
    if (redraw || s.first != old) drawAll();
}

void setMarks(int from, int to, bool marked) {
    // The range is cut to the list, so an index just past an end is fine and a reversed range
    // changes nothing.
    for (int i = std::max(0, from); i <= std::min(to, count() - 1); ++i)
        st().list[static_cast<size_t>(i)].marked = marked;
}

bool isMarked(int index) {
    return valid(index) && st().list[static_cast<size_t>(index)].marked;
}

void setMark(int index, bool marked) {
    if (valid(index)) st().list[static_cast<size_t>(index)].marked = marked;
}

// With Shift, both the entry being left and the one reached get marked, so a run of steps marks an
// unbroken block. The beep sounds only for an entry not marked before. The index may run past the
// end; setMark ignores that and listStep pulls it back.
void moveDown(int& index, bool shift) {
    if (shift && valid(index)) {
        if (!isMarked(index)) speech::beep();
        setMark(index, true);
    }
    ++index;
    if (shift) setMark(index, true);
}

void moveUp(int& index, bool shift) {
    // Going up with Shift unmarks the entry being left, which takes back a selection made by going
    // down with Shift.
    if (shift && isMarked(index)) {
        speech::playClick();
        setMark(index, false);
    }
    --index;
}

// Moves to the next entry after the current one that matches the search text.
void findInList(int& index, bool ask, bool anywhere) {
    State& s = st();
    if (ask) {
        speech::playClip("_BUSCAR");
        uint8_t endKey = 0;
        std::string text = readSearchText(endKey);
        // Cancelling or entering nothing keeps the previous search text, so Ctrl+F5 can still
        // repeat it.
        if (endKey == key::escape || text.empty()) return;
        s.searchText = text;
    }
    std::string wanted = speech::upperNoAccents(s.searchText);
    if (!wanted.empty()) {
        // The search starts behind the current entry and does not wrap round. From just before the
        // list, at -1, it starts with entry 0.
        for (int i = std::max(index + 1, 0); i < count(); ++i) {
            std::string name = speech::upperNoAccents(s.list[static_cast<size_t>(i)].name);
            size_t at = name.find(wanted);
            // Normally the name must begin with the text; with Shift held it may occur anywhere.
            // "foto" finds "Fotos.jpg" either way, but "Minhas fotos" only with Shift.
            if (anywhere ? at != std::string::npos : at == 0) {
                speech::playClip("_ACHEI");
                index = i;
                return;
            }
        }
    }
    speech::playClip("_NAOACH");
}

void announce(const TMySearchRec& e, uint8_t key, uint8_t ext) {
    if (key == key::extendedPrefix && ext == key::right) {
        speech::spellText(e.name);
    } else if (key == key::extendedPrefix && ext == key::left) {
        speech::spellText(e.shortName);
    } else {
        if (e.marked) speech::beep();
        speech::speakText(spokenName(e.name));
    }
}

// One run of the list's key loop, until a key it does not handle; that key is
// handed back in key and ext.
void listStep(int& index, uint8_t& key, uint8_t& ext) {
    State& s = st();
    index = std::clamp(index, 0, count() - 1);
    scrollTo(index, true);
    console::gotoXY(s.left, s.top + index - s.first);
    key = ' ';
    ext = 0;
    bool neutral = true;
    bool ends = false;
    while (!ends) {
        bool shift = false;
        if (!neutral) {
            speech::waitForSpeechEnd();
            const console::Key read = console::readWholeKey();
            key = read.extended ? key::extendedPrefix : read.code;
            ext = read.extended ? read.code : 0;
            shift = console::heldModifiers() & platform::modShift;
            speech::stopSpeech();
        }
        drawLine(index, false);
        if (neutral) {
            neutral = false;  // the first pass only announces the entry
        } else if (key == key::extendedPrefix) {
            switch (ext) {
                case key::f5:
                    findInList(index, true, shift);
                    break;
                case key::ctrlF5:
                    findInList(index, false, shift);
                    break;
                case key::down:
                    moveDown(index, shift);
                    break;
                case key::up:
                    moveUp(index, shift);
                    break;
                case key::pageDown:
                    for (int i = 0; i < 10; ++i) moveDown(index, shift);
                    break;
                case key::pageUp:
                    for (int i = 0; i < 10; ++i) moveUp(index, shift);
                    break;
                case key::home:
                case key::ctrlHome:
                case key::ctrlPageUp:
                    if (shift) {
                        setMarks(0, index, ext == key::ctrlHome);
                        speech::beep();
                        drawAll();
                    }
                    index = 0;
                    break;
                case key::end:
                case key::ctrlEnd:
                case key::ctrlPageDown:
                    if (shift) {
                        setMarks(index, count() - 1, ext != key::ctrlEnd);
                        speech::beep();
                        drawAll();
                    }
                    index = count() - 1;
                    break;
                case key::left:
                case key::right:
                    break;
                default:
                    ends = true;
            }
        } else {
            switch (key) {
                case ' ':
                    setMark(index, !isMarked(index));
                    break;
                case '+':
                    setMark(index, true);
                    break;
                case '-':
                    setMark(index, false);
                    break;
                case '*':
                    setMarks(0, count() - 1, true);
                    drawAll();
                    break;
                case '/':
                    setMarks(0, count() - 1, false);
                    drawAll();
                    break;
                case key::readAll:
                    break;
                case key::waitForKey:
                    while (!console::keyPressed()) console::waitAndPump();
                    break;
                default:
                    ends = true;
            }
        }
        index = std::clamp(index, -1, count());
        if (!valid(index)) {
            // Past an end: a beep, and nothing to read.
            speech::beep();
            scrollTo(index, false);
            console::gotoXY(s.right, s.bottom);
            console::showLargeText("", 1);
        } else {
            scrollTo(index, false);
            if (!ends) {
                const TMySearchRec& e = s.list[static_cast<size_t>(index)];
                console::showLargeText(e.name, 1);
                drawLine(index, true);
                console::gotoXY(s.left, s.top + index - s.first);
                announce(e, key, ext);
            }
        }
    }
    console::clearLargeText();
    if (!valid(index) || key == key::escape) {
        index = -1;
    } else {
        drawLine(index, true);
        console::setTextColor(nameColour);
    }
}

// The list's key loop: an entry index, -1 for nothing chosen, -2 for Tab.
int runList(int start) {
    int index = start;
    // A key other than Esc, Tab or Enter just starts listStep again, which redraws the list and
    // announces the entry once more.
    for (;;) {
        uint8_t key = 0, ext = 0;
        listStep(index, key, ext);
        st().escaped = key == key::escape;
        if (key == key::escape) return -1;
        if (key == key::tab) return -2;
        if (key == key::enter) return index;
    }
}

}  // namespace

// For "foto*.*" and a file named "foto1", the full pattern fails for want of a dot, but "foto*"
// without the last two characters matches.
bool matchesPattern(const std::string& pattern, const std::string& name) {
    if (wildMatch(pattern, name)) return true;
    // A DOS ".*" also stands for no extension at all.
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
           name.find('.') == std::string::npos &&
           wildMatch(std::string_view(pattern).substr(0, pattern.size() - 2), name);
}

std::string shortNameFor(const std::string& longName) {
    auto invalid = [](uint8_t c) {
        return c < 32 || std::string_view("\"*+,/:;<=>?[\\]|").find(static_cast<char>(c)) !=
                             std::string_view::npos;
    };
    size_t dot = longName.rfind('.');
    bool hasExtension = dot != std::string::npos && dot > 0;
    std::string base = hasExtension ? longName.substr(0, dot) : longName;
    std::string extension = hasExtension ? longName.substr(dot + 1) : std::string();
    bool fits = !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
                (!hasExtension || !extension.empty());
    for (char c : base + extension)
        if (c == ' ' || c == '.' || invalid(static_cast<uint8_t>(c))) fits = false;
    if (fits) return text::upperCp1252(longName);
    auto clean = [&](const std::string& part, size_t keep) {
        std::string out;
        for (char c : part) {
            if (c == ' ' || c == '.') continue;
            out += invalid(static_cast<uint8_t>(c)) ? '_' : c;
            if (out.size() == keep) break;
        }
        return text::upperCp1252(out);
    };
    std::string shortBase = clean(base, 6);
    if (shortBase.empty()) shortBase = "_";
    std::string shortExtension = clean(extension, 3);
    return shortBase + "~1" + (shortExtension.empty() ? "" : "." + shortExtension);
}

std::vector<TMySearchRec> buildFileList(const std::string& patternList, uint32_t filter,
                                        const std::string& folder) {
    // Vowels are expanded first and the text is split again, because one piece can turn into
    // several patterns. "foto" ends up as "foto*.*", while "a.txt", which has a dot, becomes
    // "a.txt*".
    std::string expanded;
    for (const auto& piece : splitAt(patternList, '|'))
        expanded += (expanded.empty() ? "" : "|") + expandVowel(piece);
    std::vector<std::string> patterns;
    for (auto& piece : splitAt(expanded, '|'))
        if (!piece.empty())
            patterns.push_back(piece + (piece.find('.') != piece.npos ? "*" : "*.*"));
    if (patterns.empty()) patterns.push_back("*.*");

    std::vector<TMySearchRec> entries;
    std::optional<std::vector<std::string>> names = platform::listFolder(folder);
    // A folder that cannot be listed gives the same empty result as one without matches.
    if (!names) return {};
    for (const std::string& diskName : *names) {
        TMySearchRec e;
        if (!entryOf(folder, diskName, e) || !taken(e.attributes, filter)) continue;
        // Patterns are tried on the shown name, not the disk name. The loop must stop at the first
        // match: the entry has been moved away by then, and it would otherwise be listed twice.
        for (const auto& pattern : patterns)
            if (matchesPattern(pattern, e.name)) {
                entries.push_back(std::move(e));
                break;
            }
    }
    return entries;
}

void sortFileList(std::vector<TMySearchRec>& list, int sortMode) {
    auto byName = [](const TMySearchRec& a, const TMySearchRec& b) {
        int c = compareBytes(nameKey(a.name), nameKey(b.name));
        // Names with equal keys, differing for instance only in accents, are ordered by disk name,
        // since std::sort does not keep the order of equal elements.
        return c != 0 ? c < 0 : a.diskName < b.diskName;
    };
    std::function<bool(const TMySearchRec&, const TMySearchRec&)> less;
    // Mode 1 sorts by extension, 2 by size, 3 by time and anything else by name. The first three
    // fall back on byName for ties. The lambdas hold byName by reference, so less must not outlive
    // this function.
    switch (sortMode) {
        case 1:
            less = [&](const TMySearchRec& a, const TMySearchRec& b) {
                int c = compareBytes(speech::upperNoAccents(extensionOf(a.name)),
                                     speech::upperNoAccents(extensionOf(b.name)));
                return c != 0 ? c < 0 : byName(a, b);
            };
            break;
        case 2:
            less = [&](const TMySearchRec& a, const TMySearchRec& b) {
                return a.size != b.size ? a.size < b.size : byName(a, b);
            };
            break;
        case 3:
            // Packed stamps of 2044 and later have the top bit set.
            less = [&](const TMySearchRec& a, const TMySearchRec& b) {
                auto x = static_cast<uint32_t>(a.time), y = static_cast<uint32_t>(b.time);
                return x != y ? x < y : byName(a, b);
            };
            break;
        default:
            less = byName;
    }
    std::sort(list.begin(), list.end(), less);
}

std::string readSearchText(uint8_t& endKey) {
    std::string text;
    // The echo in force (FALANDO, as F4 in a field last left it).
    const bool echo = speech::speechSettings().echoTyping;
    for (;;) {
        const console::Key read = console::readWholeKey();
        const uint8_t key = read.code;
        if (read.extended) {
            speech::beep();
        } else if (key == key::backspace) {
            if (text.empty()) {
                speech::beep();
            } else {
                if (speech::speechSettings().sayEverything) speech::playClip("_DEL");
                speech::speakChar(static_cast<uint8_t>(text.back()));
                text.pop_back();
            }
        } else if (key == key::enter) {
            endKey = key::enter;
            return text;
        } else if (key == key::escape) {
            speech::beep();
            speech::beep();
            endKey = key::escape;
            return {};
        } else if (key >= key::space && key != key::readAll && key != key::waitForKey) {
            if (echo) speech::speakChar(key);
            text += static_cast<char>(key);
        }
    }
}

namespace {

// pickFromList with the caller's extras (nullptr for none) and the extension
// left unsaid; pickedFirst tells whether the answer is the caller's first entry.
std::string pickWith(int left, int top, int right, int bottom, const std::string& text,
                     uint32_t filter, int sortMode, const TListExtras* extras,
                     const std::string& quietExtension, bool& pickedFirst) {
    State& s = st();
    pickedFirst = false;
    s.quietExtension = quietExtension;
    size_t slash = text.rfind('/');
    std::string folderPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string patternList = slash == std::string::npos ? text : text.substr(slash + 1);
    // An empty folder part lists the chooser's folder; an absolute one stands alone.
    const std::string listedFolder = platform::pathIn(s.folder, text::cp1252ToUtf8(folderPart));
    s.list = buildFileList(patternList, filter, listedFolder);
    sortFileList(s.list, sortMode);
    if (extras) {
        for (const TExtraFolder& extra : extras->folders) {
            const std::string other = platform::pathIn(s.folder, extra.folder);
            // The listed folder itself is not listed twice.
            if (other.empty() ||
                platform::resolvedPath(other) == platform::resolvedPath(listedFolder))
                continue;
            std::vector<TMySearchRec> more = buildFileList(extra.pattern, filter, other);
            sortFileList(more, extra.sortMode);
            for (TMySearchRec& e : more) {
                e.otherFolder = other;
                s.list.push_back(std::move(e));
            }
        }
    }
    const bool withFirst = extras && !extras->firstEntry.empty();
    if (withFirst) {
        TMySearchRec first;
        first.name = extras->firstEntry;
        first.shortName = shortNameFor(first.name);
        s.list.insert(s.list.begin(), std::move(first));
    }
    if (s.list.empty()) return {};

    s.left = std::clamp(left, 1, console::consoleColumns);
    s.right = std::clamp(right, s.left, console::consoleColumns);
    s.top = std::clamp(top, 1, console::consoleRows);
    s.bottom = std::clamp(bottom, s.top, console::consoleRows);
    // The bottom-right cell is never written, so the screen does not scroll.
    if (s.right == console::consoleColumns && s.bottom == console::consoleRows && s.left < s.right)
        s.right = console::consoleColumns - 1;
    s.first = 0;
    s.margin = s.bottom > s.top ? " " : "";
    ui::TSavedRect saved = ui::saveRect(s.left, s.top, s.right, s.bottom);

    int chosen = runList(0);
    std::string answer;
    if (chosen == -2) {
        answer = tabAnswer;
    } else if (chosen == 0 && withFirst) {
        answer = extras->firstEntry;
        pickedFirst = true;
        s.lastShown.clear();
        s.lastDisk.clear();
    } else if (chosen >= 0) {
        const TMySearchRec& e = s.list[static_cast<size_t>(chosen)];
        answer = e.name;
        std::string disk = e.diskName;
        const std::string listed =
            platform::resolvedPath(e.otherFolder.empty() ? listedFolder : e.otherFolder);
        if (!listed.empty() && listed != platform::resolvedPath(s.folder)) {
            std::string folder = listed.back() == '/' ? listed : listed + "/";
            answer = shownName(folder) + answer;
            disk = folder + disk;
        }
        s.lastShown = answer;
        s.lastDisk = disk;
    }
    s.list.clear();
    ui::restoreRect(saved);
    return answer;
}

// A typed name that is no file on disk, looked for among the entries the list
// would show for it (the extras too when no folder is typed): the entry with
// that name, case and accents aside, or with the pattern's extension added,
// or else the one entry that begins with it. Answers it as the list would and
// keeps its name on disk; anything else, or a choice among several, is
// answered as typed.
std::string completedName(const std::string& typed, const std::string& pattern,
                          const TListExtras& extras) {
    State& s = st();
    const size_t from = typed.find_first_not_of(' ');
    if (from == std::string::npos) return typed;
    const std::string text = typed.substr(from, typed.find_last_not_of(' ') - from + 1);
    if (platform::entryInfo(platform::pathIn(s.folder, text::cp1252ToUtf8(text)))) return typed;
    const size_t slash = text.rfind('/');
    const std::string folderPart =
        slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string wanted = speech::upperNoAccents(text.substr(folderPart.size()));
    if (wanted.empty()) return typed;

    struct Candidate {
        TMySearchRec entry;
        std::string shownFolder, diskFolder;  // put before the name when answered
    };
    std::vector<Candidate> candidates;
    const std::string listed = platform::pathIn(s.folder, text::cp1252ToUtf8(folderPart));
    for (TMySearchRec& e : buildFileList(pattern, attrArchive, listed))
        candidates.push_back({std::move(e), folderPart, text::cp1252ToUtf8(folderPart)});
    if (folderPart.empty()) {
        for (const TExtraFolder& extra : extras.folders) {
            const std::string other =
                platform::resolvedPath(platform::pathIn(s.folder, extra.folder));
            if (other.empty() || other == platform::resolvedPath(listed)) continue;
            const std::string folder = platform::withTrailingSlash(other);
            for (TMySearchRec& e : buildFileList(extra.pattern, attrArchive, other))
                candidates.push_back({std::move(e), shownName(folder), folder});
        }
    }

    const std::string withExtension = wanted + speech::upperNoAccents(extensionOfPattern(pattern));
    const Candidate *same = nullptr, *begins = nullptr;
    int sameCount = 0, beginCount = 0;
    for (const Candidate& c : candidates) {
        const std::string name = speech::upperNoAccents(c.entry.name);
        if (name == wanted || name == withExtension) {
            same = &c;
            ++sameCount;
        } else if (name.compare(0, wanted.size(), wanted) == 0) {
            begins = &c;
            ++beginCount;
        }
    }
    const Candidate* found = sameCount == 1                      ? same
                             : sameCount == 0 && beginCount == 1 ? begins
                                                                 : nullptr;
    if (!found) return typed;
    s.lastShown = found->shownFolder + found->entry.name;
    s.lastDisk = found->diskFolder + found->entry.diskName;
    return s.lastShown;
}

}  // namespace

std::string pickFromList(int left, int top, int right, int bottom, const std::string& text,
                         uint32_t filter, int sortMode) {
    bool pickedFirst = false;
    const size_t slash = text.rfind('/');
    const std::string quiet =
        extensionOfPattern(slash == std::string::npos ? text : text.substr(slash + 1));
    return pickWith(left, top, right, bottom, text, filter, sortMode, nullptr, quiet, pickedFirst);
}

TChoice chooseFrom(int rows, const std::string& pattern, const TListExtras& extras) {
    State& s = st();
    s.lastShown.clear();
    s.lastDisk.clear();
    for (;;) {
        std::string text;
        int x = console::whereX(), y = console::whereY();
        uint8_t key = speech::editLineToRight(text, x, y, 255, true);
        if (key == key::tab) continue;
        if (key == key::escape) {
            console::clearLargeText();
            return {{}, false, true};
        }
        if (key != key::up && key != key::down)
            return {completedName(text, pattern, extras), false, false};

        size_t from = text.find_first_not_of(' ');
        text = from == std::string::npos ? std::string()
                                         : text.substr(from, text.find_last_not_of(' ') - from + 1);
        // The extras belong to the plain list of the chooser's folder.
        const bool plainList = text.empty();
        if (!text.empty() && text.back() != '/' &&
            platform::directoryExists(platform::pathIn(s.folder, text::cp1252ToUtf8(text))))
            text += '/';
        size_t slash = text.rfind('/');
        std::string prefix = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        if (text.empty() || text.back() == '/') text += pattern;
        int top = console::whereY();
        bool pickedFirst = false;
        s.escaped = false;
        std::string answer = pickWith(
            console::whereX(), top, console::consoleColumns, top + rows - 1, text, attrArchive, 0,
            plainList ? &extras : nullptr, extensionOfPattern(pattern), pickedFirst);
        if (pickedFirst) return {answer, true, false};
        if (answer == tabAnswer) {
            speech::playClick();
            speech::playClick();
            continue;
        }
        if (answer.find('/') != std::string::npos) return {answer, false, false};
        std::string result = prefix + answer;
        if (!answer.empty() && s.lastShown == answer) {
            s.lastDisk = text::cp1252ToUtf8(prefix) + s.lastDisk;
            s.lastShown = result;
        }
        return {result, false, answer.empty() && s.escaped};
    }
}

std::string chooseFile(int rows, const std::string& pattern) {
    return chooseFrom(rows, pattern, {}).name;
}

std::string diskPath(const std::string& chosenName) {
    const State& s = st();
    // Only an exact match uses the remembered disk name, which matters when the shown name
    // contains "?" for a character it could not hold. Any other text is taken as typed and
    // converted.
    if (!chosenName.empty() && chosenName == s.lastShown)
        return platform::pathIn(s.folder, s.lastDisk);
    return platform::pathIn(s.folder, text::cp1252ToUtf8(chosenName));
}

void setFolder(const std::string& folder) {
    // The remembered disk name may be relative to this folder, so call diskPath for an earlier
    // answer before changing it.
    st().folder = folder;
}

const std::string& folder() {
    // Refers to the live setting, so the value seen through it changes with setFolder and
    // resetChooser; copy it to keep it.
    return st().folder;
}

void resetChooser() {
    // Also drops the search text, the last answer and the folder, so setFolder has to be called
    // again unless the working folder is wanted.
    st() = State{};
}

}  // namespace krarq
