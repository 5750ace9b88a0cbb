/*
 * Runs the console window from its opening to the end of the program. openConsoleWindow reads the
 * settings, makes the font and cells and opens the window; the waiting functions then pump
 * platform events through handleEvent, which paints, follows the focus and passes on keys. Drawing
 * goes to the back end's canvas first and marks it with needsPresent, and presentIfNeeded later
 * shows it in the window. closeConsole takes everything down in a fixed order and does not return.
 * All of them share the one State behind st(), whose open, opening and closing flags keep these
 * stages apart.
 */
#include "console/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/keyboard.h"
#include "console/quit_signal.h"
#include "console/rowoutput.h"
#include "console/screen.h"
#include "console/tone.h"
#include "platform/paths.h"
#include "platform/transcript.h"
#include "settings/ini.h"
#include "settings/settings.h"
#include "text/cp1252.h"

namespace console {

const char* const settingsFileName = "Kirano.ini";

namespace {

struct State {
    // While any of these three flags is set, openConsoleWindow returns at once. Text written
    // during a close therefore cannot bring the window back.
    bool open = false;
    bool opening = false;
    bool closing = false;
    bool focus = false;
    bool waitingForKey = false;
    // Set while paintPass redraws existing cells, so that drawCells does not send them to the
    // braille outputs as new text.
    bool painting = false;
    // The canvas holds something the window has not shown yet.
    bool needsPresent = false;
    bool invalid = false;  // the whole window must be repainted from the cells
    uint64_t lastPresentMs = 0;
    bool legacyCursor = true;
    bool maximise = false;
    platform::FontHandle font = platform::noFont;
    ConsoleFontSettings fontSettings;
    CellMetrics metrics;
    WaveDoneHandler waveDone = nullptr;
    std::vector<void (*)()> finalisers;
    ProgramExit programExit = nullptr;
    std::string title;  // cp1252; empty for the program's path
};

State& st() {
    static State s;
    return s;
}

// Console settings are plain profile reads of the settings file, no macros, at most 80 characters.
std::string consoleSetting(const char* section, const char* key, const char* fallback) {
    std::string file = settings::settingsFolder() + "/" + settingsFileName;
    std::string value = settings::readIniValue(section, key, fallback, file);
    if (value.size() > 80) value.resize(80);
    return value;
}

// letter must be a capital, as only the value's first character is raised: "sim" and "S" both
// match 'S', and an empty value matches nothing.
bool firstLetterIs(const std::string& value, char letter) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == letter;
}

// A number of at most six digits without a sign, or `fallback`.
int decimalOr(const std::string& value, int fallback) {
    return settings::wholeNumberOr(value, fallback, 0, 999999);
}

// Up to 16 comma-separated decimals replace the first entries of the map;
// parsing ends at the first field that is not a number.
void readColourMap(const std::string& value, uint8_t map[16]) {
    // With "0,4,x,3" the first two entries become 0 and 4, parsing stops at x, and the other
    // fourteen keep what the caller put there.
    size_t pos = 0;
    for (int i = 0; i < 16 && pos <= value.size(); ++i) {
        size_t comma = value.find(',', pos);
        std::string field =
            value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int n = decimalOr(field, -1);
        if (n < 0) break;
        map[i] = static_cast<uint8_t>(n);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
}

std::string windowTitle() {
    std::string title = st().title;
    if (title.empty()) title = text::utf8ToCp1252(platform::executablePath());
    // The cut comes after the conversion to cp1252, where a character is one byte, so it cannot
    // split one.
    if (title.size() > 79) title.resize(79);
    return title;
}

// Writes 25 lines of 80 characters whatever the state: without cells screenCharAt returns spaces,
// which closeConsole relies on when no window was opened.
void writeScreenBlock() {
    platform::transcriptEvent("screen");
    for (int row = 1; row <= consoleRows; ++row) {
        std::string line(consoleColumns, ' ');
        for (int column = 1; column <= consoleColumns; ++column)
            line[static_cast<size_t>(column - 1)] = static_cast<char>(screenCharAt(column, row));
        platform::transcriptRawLine(line);
    }
}

void paintPass(const platform::Event& e) {
    State& s = st();
    // Metrics are 0 until a font is open, and the divisions below need them positive.
    if (!cellsAllocated() || s.metrics.cellWidth <= 0 || s.metrics.cellHeight <= 0) return;
    s.painting = true;
    int cw = s.metrics.cellWidth, ch = s.metrics.cellHeight;
    // The pixel area is widened to whole cells. With cells 13 wide, x 20 and w 30 give columns 1
    // up to but not including (50 + 12) / 13 = 4, which covers pixels 13 to 51.
    int firstColumn = std::max(0, e.x / cw);
    int endColumn = std::min(consoleColumns, (e.x + e.w + cw - 1) / cw);
    int firstRow = std::max(0, e.y / ch);
    int endRow = std::min(consoleRows, (e.y + e.h + ch - 1) / ch);
    for (int row = firstRow; row < endRow; ++row) drawCells(firstColumn, endColumn, row);
    s.painting = false;
    s.needsPresent = true;
}

void paintWholeWindow() {
    State& s = st();
    s.invalid = false;
    platform::Event all;
    all.w = consoleColumns * s.metrics.cellWidth;
    all.h = consoleRows * s.metrics.cellHeight;
    paintPass(all);
}

// Shows what has been drawn. Output flushes come in quick bursts, so between
// waits the window is refreshed at most once a frame; before every wait it is
// refreshed at once.
void presentIfNeeded(bool now = true) {
    constexpr uint64_t frameMs = 16;
    State& s = st();
    // The canvas is repainted from the cells even when the frame limit below then puts off showing
    // it.
    if (s.invalid && s.open) paintWholeWindow();
    if (!s.needsPresent || !s.open) return;
    uint64_t time = platform::nowMs();
    // needsPresent stays set on this return, so a later call shows the drawing: after a present at
    // 1000 ms, a call at 1010 is put off and one at 1016 goes through.
    if (!now && time - s.lastPresentMs < frameMs) return;
    s.needsPresent = false;
    s.lastPresentMs = time;
    platform::backend().present();
}

}  // namespace

namespace {

// Letters set larger than the work area holds 80 x 25 of would make a canvas
// the screen cannot show (400 x 200 pixels a cell is a 32000 x 5000 canvas,
// some 650 MB): they are brought down to what fits, and the player's file is
// left as it is. The defaults, worked out from the work area, are left alone.
void clampCellSettings(ConsoleFontSettings& font, int workWidth, int workHeight) {
    // A 1920 x 1080 work area allows cells of 24 x 43. A size of 0 means the work area is not
    // known, and nothing is limited.
    const int widest = workWidth > 0 ? std::max(1, workWidth / consoleColumns) : 0;
    const int tallest = workHeight > 0 ? std::max(1, workHeight / consoleRows) : 0;
    // Reading the setting again tells the player's number from a default. On a work area 1024 wide
    // the default width is 13 although widest is 12, and it stays, because without a setting the
    // read gives -1.
    const bool wide = widest > 0 && font.width > widest &&
                      decimalOr(consoleSetting("VIDEO", "LARGURALETRA", ""), -1) == font.width;
    const bool tall = tallest > 0 && font.height > tallest &&
                      decimalOr(consoleSetting("VIDEO", "ALTURALETRA", ""), -1) == font.height;
    if (!wide && !tall) return;
    // The sizes asked for are noted before they are changed, as the message names both.
    const std::string asked = std::to_string(font.width) + " x " + std::to_string(font.height);
    if (wide) font.width = widest;
    if (tall) font.height = tallest;
    const std::string message = "letras de " + asked + " pixels maiores que a tela de " +
                                std::to_string(workWidth) + " x " + std::to_string(workHeight) +
                                "; usadas " + std::to_string(font.width) + " x " +
                                std::to_string(font.height);
    std::fprintf(stderr, "kirano: %s\n", message.c_str());
    platform::transcriptEvent("error", message);
}

}  // namespace

// Cells of 13 x 28 give at most 1040 x 700 and at least 208 x 112 pixels; a work area 1024 wide
// lowers the 1040 to 1024. The minimum is held to the maximum, so the two cannot cross on a small
// desktop.
WindowLimits windowLimits(const CellMetrics& cells, int workWidth, int workHeight) {
    constexpr int fewestColumns = 16, fewestRows = 4;
    WindowLimits limits;
    limits.maxWidth = consoleColumns * cells.cellWidth;
    limits.maxHeight = consoleRows * cells.cellHeight;
    if (workWidth > 0) limits.maxWidth = std::min(limits.maxWidth, workWidth);
    if (workHeight > 0) limits.maxHeight = std::min(limits.maxHeight, workHeight);
    limits.minWidth = std::min(fewestColumns * cells.cellWidth, limits.maxWidth);
    limits.minHeight = std::min(fewestRows * cells.cellHeight, limits.maxHeight);
    return limits;
}

void openConsoleWindow() {
    State& s = st();
    if (s.open || s.opening || s.closing) return;
    // Set before the first step, so that a call made while the window is being opened returns at
    // the check above and does not start a second opening.
    s.opening = true;
    uint8_t map[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    readColourMap(consoleSetting("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"),
                  map);
    setColourMap(map);
    setFixedColours(firstLetterIs(consoleSetting("VIDEO", "CORESFIXAS", "N"), 'S'));
    s.legacyCursor = !firstLetterIs(consoleSetting("VIDEO", "CURSORLEGADO", "S"), 'N');
    setFastScroll(firstLetterIs(consoleSetting("VIDEO", "LENTO", "N"), 'S'));
    int background = decimalOr(consoleSetting("VIDEO", "CORFUNDO", "0"), 0);
    // Two fallbacks apply: 15 is handed to the settings read, and 7 is used when the text that
    // comes back is not a number.
    int foreground = decimalOr(consoleSetting("VIDEO", "CORLETRA", "15"), 7);
    // Background in the high half, letters in the low: 1 and 14 give 30, which is 0x1E.
    uint8_t attr = static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
    std::string mode = consoleSetting("BRAILLE", "MODO", "0");
    // The low two bits of the digits '0' to '3' are their values, so "2" gives mode 2; '4' comes
    // round to 0.
    int brailleMode = mode.empty() ? 0 : static_cast<unsigned char>(mode[0]) & 3;

    auto& b = platform::backend();
    int workWidth = 0, workHeight = 0;
    b.workArea(workWidth, workHeight);
    s.fontSettings.face = consoleSetting("VIDEO", "FONTE", "Lucida Console");
    // The default grows with the work area, from 13 pixels at 1024 wide: 1920 gives 24. The height
    // below does the same from 28 at 734.
    s.fontSettings.width =
        decimalOr(consoleSetting("VIDEO", "LARGURALETRA", ""), workWidth * 13 / 1024);
    s.fontSettings.height =
        decimalOr(consoleSetting("VIDEO", "ALTURALETRA", ""), workHeight * 28 / 734);
    s.fontSettings.weight =
        0;  // nothing sets a weight before the settings are read, so PESOLETRA stays unused
    clampCellSettings(s.fontSettings, workWidth, workHeight);
    // Reversed on purpose of the setting's sense: the default "SIM" gives an ordinary window, and
    // a value not starting with S a maximised one.
    s.maximise = !firstLetterIs(consoleSetting("VIDEO", "CANTOTELA", "SIM"), 'S');

    platform::FontMetrics fm;
    s.font = b.openFont(
        {s.fontSettings.face, s.fontSettings.height, s.fontSettings.width, s.fontSettings.weight},
        fm);
    if (s.font == platform::noFont)
        s.font = b.openFont({"monospace", 0, 0, 0}, fm);  // stock fixed-pitch font
    // At least 1 pixel each way, because paintPass divides by these sizes and the window's size is
    // multiplied from them.
    s.metrics = {std::max(1, fm.cellWidth), std::max(1, fm.cellHeight), fm.ascent, fm.overhang};

    WindowLimits limits = windowLimits(s.metrics, workWidth, workHeight);
    platform::WindowRequest request{windowTitle(),
                                    consoleColumns * s.metrics.cellWidth,
                                    consoleRows * s.metrics.cellHeight,
                                    s.maximise,
                                    limits.minWidth,
                                    limits.minHeight,
                                    limits.maxWidth,
                                    limits.maxHeight};
    // The cells are ready before the window exists, so the first paint finds a blank screen in the
    // starting attribute.
    allocateCells(attr);
    if (!b.openWindow(request)) {
        b.messageBox("Kirano", "N\xe3o foi poss\xedvel abrir a janela do console.");
        // open is still false, so closeConsole will skip its window branch; the cells are released
        // here instead. As closeConsole does not return, the lines after this block run only with
        // a window.
        releaseCells();
        s.opening = false;
        // Whatever started before the window (an engine's connection) is let go of.
        closeConsole(1);
    }
    s.open = true;
    s.opening = false;
    s.focus = b.hasFocus();
    repaintNow();
    setBrailleKeyMode(brailleMode);
    connectRowOutputs();
}

bool consoleIsOpen() {
    return st().open;
}

void setWindowTitle(const std::string& title) {
    State& s = st();
    // A title set before the window opens is kept and used by openConsoleWindow. An empty one
    // brings back the program's path.
    s.title = title;
    if (s.open) platform::backend().setTitle(windowTitle());
}

void closeConsole(int status) {
    State& s = st();
    // Set first: from here on handleEvent lets only sound completions through, and
    // openConsoleWindow does nothing.
    s.closing = true;
    if (s.open) {
        settleRowOutputs(false);  // the last screen drawn still reaches the display
        if (s.focus && s.waitingForKey) hideCaret();
        discardKeys();
        // This has to come before releaseCells, after which the block would be all blanks.
        if (platform::transcriptActive()) writeScreenBlock();
        auto& b = platform::backend();
        if (s.font != platform::noFont) b.closeFont(s.font);
        s.font = platform::noFont;
        b.closeWindow();
        releaseCells();
        s.open = false;
    } else if (platform::transcriptActive()) {
        writeScreenBlock();
    }
    disconnectRowOutputs();
    // Every module lets go of what it holds (threads, connections, devices)
    // before the process ends; what they report comes before the end line.
    while (!s.finalisers.empty()) {
        auto finalise = s.finalisers.back();
        // Taken off the list before it runs, so a finaliser runs once per registration, and one
        // that registers another has it run by this same loop.
        s.finalisers.pop_back();
        finalise();
    }
    platform::transcriptEvent("end", std::to_string(status));
    platform::transcriptClose();
    ProgramExit programExit = s.programExit;
    // Cleared before the exit function is called: if a replacement leaves by an exception, the
    // console can be opened again. If it returns, std::exit still ends the process.
    s.closing = false;
    if (programExit) programExit(status);
    std::exit(status);
}

void handleEvent(const platform::Event& e) {
    using platform::EventType;
    State& s = st();
    // While the console closes, the modules' finalisation may still pump: only
    // sound completions matter then, and a key such as Ctrl+Break must not
    // start a second close in the middle of the first.
    if (s.closing && e.type != EventType::audioDone) return;
    switch (e.type) {
        case EventType::paint:
            paintPass(e);
            break;
        case EventType::focusGained:
            s.focus = true;
            // The caret is shown only while a reader waits; with no wait under way, gaining the
            // focus just records it.
            if (s.waitingForKey) showCaret();
            keyboardFocusGained(e.buttonsHeld);
            break;
        case EventType::focusLost:
            if (s.waitingForKey) hideCaret();
            s.focus = false;
            keyboardFocusLost();
            break;
        case EventType::closeRequest:
            if (!s.closing) closeConsole(0);
            break;
        case EventType::keyDown: {
            // Alt combinations are system keys: only Alt+Left and Alt+Right are
            // translated while Ctrl+Break is active; Alt+F4 closes the window.
            bool systemKey = (e.mods & platform::modAlt) && !(e.mods & platform::modCtrl);
            bool leftOrRight = e.key == platform::keyLeft || e.key == platform::keyRight;
            // Other Alt keys are swallowed here. When breakKeyActive is false, or Ctrl is held as
            // well, they all go to translateKeyDown, Alt+F4 included.
            if (systemKey && breakKeyActive() && !leftOrRight) {
                if (e.key == platform::keyF1 + 3 && !s.closing) closeConsole(0);
                break;
            }
            translateKeyDown(e.key, e.mods);
            break;
        }
        case EventType::keyUp:
            translateKeyUp(e.key, e.mods);
            break;
        case EventType::character:
            translateChar(e.ch, e.mods);
            break;
        case EventType::mouseDown:
        case EventType::wheel:
            translateMouse(e);
            break;
        case EventType::audioDone:
            if (s.waveDone) s.waveDone(e.a, e.b);
            break;
        case EventType::screenRequest:
            writeScreenBlock();
            break;
        // Nothing to do: the event's effect is to end the wait in waitAndPump, which then pumps
        // and polls the braille outputs.
        case EventType::wakeUp:
        case EventType::none:
            break;
    }
}

void pumpAllMessages() {
    // A quit signal closes the console as the close button does.
    if (quitRequested() && !st().closing) closeConsole(0);
    platform::Event e;
    while (platform::pollEvent(e)) handleEvent(e);
    pollRowOutputs();
    presentIfNeeded(false);
}

void waitAndPump(int timeoutMs) {
    // Shown without the frame limit, because the wait may be long and nothing else would present
    // the last drawing meanwhile.
    presentIfNeeded();
    settleRowOutputs(false);
    platform::Event e;
    if (platform::waitEvent(e, timeoutMs)) handleEvent(e);
    pumpAllMessages();
}

void delayMs(uint16_t milliseconds) {
    presentIfNeeded();
    settleRowOutputs(false);
    // Events that arrive during the sleep are handled after it, not while it lasts; a delay of 0
    // still pumps.
    platform::sleepMs(milliseconds);
    pumpAllMessages();
}

void copyToClipboard(const std::string& text) {
    // Text ends at its first zero byte; without one, find gives npos and substr takes it all.
    platform::backend().setClipboard(text.substr(0, text.find('\0')));
}

void pasteFromClipboard(char* destination, size_t size) {
    if (size == 0) return;
    std::string text;
    // When no text can be had, the destination becomes an empty string.
    if (!platform::backend().getClipboard(text)) {
        destination[0] = 0;
        return;
    }
    // One byte is kept for the terminator: 12 characters into a size of 10 copy 9, and the zero
    // goes to index 9.
    size_t n = std::min(size - 1, text.size());
    std::memcpy(destination, text.data(), n);
    destination[n] = 0;
}

void getDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
    platform::Date d;
    platform::TimeOfDay t;
    platform::backend().localDateTime(d, t);
    year = d.year;
    month = d.month;
    day = d.day;
    dayOfWeek = d.dayOfWeek;
}

void getTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    platform::Date d;
    platform::TimeOfDay t;
    platform::backend().localDateTime(d, t);
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    hundredths = static_cast<uint16_t>(t.milliseconds / 10);
}

void showCaret() {
    State& s = st();
    const CellMetrics& m = s.metrics;
    int x = (whereX() - 1) * m.cellWidth;
    int rowTop = (whereY() - 1) * m.cellHeight;
    if (s.legacyCursor)
        platform::backend().setCaret(true, x, rowTop + m.cellAscent, m.cellWidth, 2);
    else
        platform::backend().setCaret(true, x, rowTop + m.cellAscent + 2 - m.cellHeight, 2,
                                     m.cellHeight);
}

void hideCaret() {
    platform::backend().setCaret(false, 0, 0, 0, 0);
}

void beep() {
    platform::transcriptEvent("beep");
    // Starts its own loop instead of calling playTone, so the transcript gets "beep" without a
    // "tone" entry and toneOn is left alone. The delay below pumps events, so handlers may run
    // before beep returns.
    std::vector<uint8_t> image = toneImage(1000);
    if (!platform::backend().loopStart(image.data() + 44, image.size() - 44,
                                       platform::AudioFormat{11025, 8, 1}))
        return;
    delayMs(80);
    platform::backend().loopStop();
}

const CellMetrics& cellMetrics() {
    return st().metrics;
}
platform::FontHandle consoleFont() {
    return st().font;
}
const ConsoleFontSettings& consoleFontSettings() {
    return st().fontSettings;
}
bool legacyCursor() {
    return st().legacyCursor;
}
bool maximiseWindow() {
    return st().maximise;
}
bool isPainting() {
    return st().painting;
}
bool windowHasFocus() {
    return st().focus;
}
void setWaitingForKey(bool waiting) {
    st().waitingForKey = waiting;
}

// Only marks the window; the cells are drawn at the next presentIfNeeded, so several calls before
// it cost one repaint.
void invalidateWindow() {
    st().invalid = true;
}

void repaintNow() {
    // The canvas is repainted at once; the window shows it within a frame.
    st().needsPresent = true;
    presentIfNeeded(false);
}

void requestPresent() {
    st().needsPresent = true;
}
// Asks the back end at the moment of the call, while windowHasFocus gives what the last focus
// event recorded.
bool windowIsActive() {
    return platform::backend().hasFocus();
}

void setWaveDoneHandler(WaveDoneHandler handler) {
    st().waveDone = handler;
}
void atConsoleClose(void (*finalise)()) {
    st().finalisers.push_back(finalise);
}
void setProgramExit(ProgramExit exitFunction) {
    st().programExit = exitFunction;
}

// The registered finalisers are dropped without being run. The font and window go first, since the
// fresh State forgets the handle, and the exit function is carried over.
void resetConsole() {
    State& s = st();
    if (s.open) {
        auto& b = platform::backend();
        if (s.font != platform::noFont) b.closeFont(s.font);
        b.closeWindow();
    }
    ProgramExit keepExit = s.programExit;
    s = State{};
    s.programExit = keepExit;
    resetRowOutputs();
    resetScreen();
    resetKeyboard();
}

}  // namespace console
