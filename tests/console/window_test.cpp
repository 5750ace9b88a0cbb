/*
 * Drives the console against the headless platform: window size, letters, caret, closing,
 * clipboard, clock, delays and transcript. Tests set up the platform side first (work area,
 * settings, clock or key script), act through console calls, then read back console state or what
 * the platform last received. Settings and work area must be in place before openConsoleWindow,
 * which works out the letters and window size from them. This state outlives a table row, so
 * tables that open a window for each row call resetConsole first. The program's end arrives as a
 * thrown ProgramEnded carrying the exit status.
 */
#include <cstring>
#include <filesystem>

#include "console/output.h"
#include "console_fixture.h"
#include "platform/transcript.h"

namespace {

class Window : public ConsoleTest {};

TEST_F(Window, DefaultsWithoutASettingsFile) {
    platform::headless::setWorkArea(1366, 728);
    console::openConsoleWindow();
    const auto& font = console::consoleFontSettings();
    EXPECT_EQ(font.face, "Lucida Console");
    // Default letters are 13 x 28 on a 1024 x 734 work area and scale with it by whole-number
    // division: 17758 / 1024 gives 17, and 20384 / 734 below gives 27.
    EXPECT_EQ(font.width, 1366 * 13 / 1024);
    EXPECT_EQ(font.height, 728 * 28 / 734);
    EXPECT_EQ(console::textAttr(), 0x0F);
    EXPECT_TRUE(console::legacyCursor());
    EXPECT_FALSE(console::maximiseWindow());
    auto request = platform::headless::lastWindowRequest();
    EXPECT_EQ(request.width, 80 * console::cellMetrics().cellWidth);
    EXPECT_EQ(request.height, 25 * console::cellMetrics().cellHeight);
    EXPECT_FALSE(request.maximised);
}

// CANTOTELA works in reverse: a no maximises the window, while a yes or a missing entry does not.
// CURSORLEGADO stays on unless refused. A width that is no number, such as abc, leaves the
// default.
TEST_F(Window, SettingsTable) {
    const struct {
        const char* ini;
        bool maximised, legacyCursor;
        const char* face;
        int width, height;
    } cases[] = {
        {"[VIDEO]\nCANTOTELA=NAO\n", true, true, "Lucida Console", 13, 28},
        {"[VIDEO]\nCANTOTELA=S\n", false, true, "Lucida Console", 13, 28},
        {"[VIDEO]\nCANTOTELA=sim\n", false, true, "Lucida Console", 13, 28},
        {"[VIDEO]\nCURSORLEGADO=nao\n", false, false, "Lucida Console", 13, 28},
        {"[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=9\nALTURALETRA=18\n", false, true,
         "DejaVu Sans Mono", 9, 18},
        {"[VIDEO]\nLARGURALETRA=abc\n", false, true, "Lucida Console", 13, 28},
    };
    for (const auto& c : cases) {
        // Without this a setting missing from the row could keep the previous row's value instead
        // of its default.
        console::resetConsole();
        settings(c.ini);
        console::openConsoleWindow();
        EXPECT_EQ(console::maximiseWindow(), c.maximised) << c.ini;
        EXPECT_EQ(platform::headless::lastWindowRequest().maximised, c.maximised) << c.ini;
        EXPECT_EQ(console::legacyCursor(), c.legacyCursor) << c.ini;
        EXPECT_EQ(console::consoleFontSettings().face, c.face) << c.ini;
        EXPECT_EQ(console::consoleFontSettings().width, c.width) << c.ini;
        EXPECT_EQ(console::consoleFontSettings().height, c.height) << c.ini;
    }
}

// The maximum is 80 x 25 cells cut to the work area, and the minimum is 16 x 4 cells cut to that
// maximum, so it cannot exceed it. Cells of 16 x 32 want 1280 x 800 and get 1024 x 734; cells of
// 40 x 80 want at least 640 x 320 and get 600 x 300. A work area of 0 cuts nothing.
TEST_F(Window, SizeLimitsAreTheWholeScreenAtMostAnd16By4CellsAtLeast) {
    const struct {
        const char* label;
        int cellWidth, cellHeight, workWidth, workHeight;
        console::WindowLimits limits;
    } cases[] = {
        {"the screen fits the desktop", 10, 20, 1024, 734, {160, 80, 800, 500}},
        {"exactly the desktop", 10, 20, 800, 500, {160, 80, 800, 500}},
        {"a big font: the desktop bounds the largest size",
         16,
         32,
         1024,
         734,
         {256, 128, 1024, 734}},
        {"a desktop smaller than 16 x 4 cells", 40, 80, 600, 300, {600, 300, 600, 300}},
        {"no work area known", 10, 20, 0, 0, {160, 80, 800, 500}},
    };
    for (const auto& c : cases) {
        console::WindowLimits got =
            console::windowLimits({c.cellWidth, c.cellHeight, 0, 0}, c.workWidth, c.workHeight);
        EXPECT_EQ(got.minWidth, c.limits.minWidth) << c.label;
        EXPECT_EQ(got.minHeight, c.limits.minHeight) << c.label;
        EXPECT_EQ(got.maxWidth, c.limits.maxWidth) << c.label;
        EXPECT_EQ(got.maxHeight, c.limits.maxHeight) << c.label;
    }
    // The window is opened with them.
    platform::headless::setWorkArea(1024, 734);
    settings("[VIDEO]\nLARGURALETRA=12\nALTURALETRA=28\n");
    console::openConsoleWindow();
    auto request = platform::headless::lastWindowRequest();
    EXPECT_EQ(request.width, 80 * 12);
    EXPECT_EQ(request.minWidth, 192);
    EXPECT_EQ(request.minHeight, 112);
    EXPECT_EQ(request.maxWidth, 960);
    EXPECT_EQ(request.maxHeight, 700);
}

// Letters set larger than 80 x 25 of them fit in the work area are brought
// down to what fits, with a written warning; the defaults and letters that
// fit are kept.
TEST_F(Window, LettersSetTooLargeForTheScreenAreBroughtDownToIt) {
    // Width and height are cut separately, rounding down: 1024 / 80 gives 12 and 734 / 25 gives
    // 29, while a width of 9 survives beside a height cut to 1040 / 25 = 41. Letters of 24 x 41
    // just fit 1920 x 1040, so no warning is due.
    const struct {
        const char* ini;
        int workWidth, workHeight;
        int width, height;
        bool told;
    } cases[] = {
        {"[VIDEO]\nLARGURALETRA=400\nALTURALETRA=200\n", 1024, 734, 12, 29, true},
        {"[VIDEO]\nLARGURALETRA=16\nALTURALETRA=32\n", 1024, 734, 12, 29, true},
        {"[VIDEO]\nLARGURALETRA=9\nALTURALETRA=200\n", 1920, 1040, 9, 41, true},
        {"[VIDEO]\nLARGURALETRA=24\nALTURALETRA=41\n", 1920, 1040, 24, 41, false},
        {"[VIDEO]\n", 1024, 734, 13, 28, false},  // the defaults, 1040 wide, stay
        {"[VIDEO]\nLARGURALETRA=400\nALTURALETRA=200\n", 0, 0, 400, 200, false},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        platform::headless::setWorkArea(c.workWidth, c.workHeight);
        settings(c.ini);
        // Googletest allows one stderr capture at a time, so each row must collect its text before
        // the next begins.
        testing::internal::CaptureStderr();
        console::openConsoleWindow();
        const std::string told = testing::internal::GetCapturedStderr();
        const std::string label = c.ini + std::to_string(c.workWidth);
        EXPECT_EQ(console::consoleFontSettings().width, c.width) << label;
        EXPECT_EQ(console::consoleFontSettings().height, c.height) << label;
        const auto request = platform::headless::lastWindowRequest();
        EXPECT_EQ(request.width, 80 * console::cellMetrics().cellWidth) << label;
        EXPECT_EQ(request.height, 25 * console::cellMetrics().cellHeight) << label;
        EXPECT_EQ(told.find("maiores que a tela") != std::string::npos, c.told) << label << told;
    }
}

// Column 3, row 2 puts the cell's corner at (3 - 1) * 10 = 20 and (2 - 1) * 20 = 20. The legacy
// caret is an underline 2 high from the baseline at y 36. The other is a bar 20 high that ends at
// the same bottom, 38, so it starts at 18, just above the cell.
TEST_F(Window, CaretShapes) {
    const struct {
        const char* ini;
        int x, y, w, h;
    } cases[] = {
        // Cells of 10 x 20 with ascent 16; the cursor at column 3, row 2.
        {"[VIDEO]\nLARGURALETRA=10\nALTURALETRA=20\n", 20, 20 + 16, 10, 2},
        {"[VIDEO]\nLARGURALETRA=10\nALTURALETRA=20\nCURSORLEGADO=N\n", 20, 20 + 16 + 2 - 20, 2, 20},
    };
    for (const auto& c : cases) {
        console::resetConsole();
        settings(c.ini);
        console::gotoXY(3, 2);
        console::openConsoleWindow();
        console::showCaret();
        auto caret = platform::headless::caret();
        EXPECT_TRUE(caret.visible);
        EXPECT_EQ(caret.x, c.x) << c.ini;
        EXPECT_EQ(caret.y, c.y) << c.ini;
        EXPECT_EQ(caret.w, c.w) << c.ini;
        EXPECT_EQ(caret.h, c.h) << c.ini;
        console::hideCaret();
        EXPECT_FALSE(platform::headless::caret().visible);
    }
}

TEST_F(Window, CloseButtonDiscardsKeysAndEndsTheProgram) {
    console::openConsoleWindow();
    press("a");
    press("b");
    platform::Event close;
    close.type = platform::EventType::closeRequest;
    // Needed because the status check in the catch would be skipped silently if handleEvent
    // returned without throwing.
    bool ended = false;
    try {
        console::handleEvent(close);
    } catch (const ProgramEnded& e) {
        ended = true;
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(console::keyCount(), 0);
    EXPECT_FALSE(console::consoleIsOpen());
    EXPECT_FALSE(platform::headless::windowOpen());
}

TEST_F(Window, FinalisersRunInReverseOrder) {
    // Static, so that lambdas without captures can reach it; it outlives the test and must be
    // cleared for repeated runs.
    static std::string order;
    order.clear();
    console::atConsoleClose([] { order += "a"; });
    console::atConsoleClose([] { order += "b"; });
    EXPECT_THROW(console::closeConsole(3), ProgramEnded);
    EXPECT_EQ(order, "ba");
}

// A finaliser that pumps while the console closes meets Ctrl+Break, Alt+F4
// and the close button: none starts a second close, so the later finalisers
// run once and the program ends with the first close's status.
TEST_F(Window, InputWhileClosingStartsNoSecondClose) {
    static std::string order;
    order.clear();
    write("x");  // the window is open
    console::atConsoleClose([] { order += "a"; });
    // Registered last, so it runs first. The "b" is added after all the input: if one of these
    // events threw ProgramEnded out of the finaliser, the letter would be missing from the order
    // checked below.
    console::atConsoleClose([] {
        press("Ctrl+Break");
        press("Alt+F4");
        platform::Event close;
        close.type = platform::EventType::closeRequest;
        console::handleEvent(close);
        console::pumpAllMessages();
        order += "b";
    });
    int status = -1;
    try {
        console::closeConsole(3);
    } catch (const ProgramEnded& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(order, "ba");
}

// The size includes the terminating zero, so 5 bytes hold "abcd" and 1 byte holds an empty text.
// The byte \xe9 must come back unchanged.
TEST_F(Window, ClipboardPasteTable) {
    const struct {
        const char* clip;
        size_t size;
        const char* expected;
    } cases[] = {
        {"abcdefgh", 5, "abcd"},   {"abc", 10, "abc"}, {"abc", 1, ""}, {"", 4, ""},
        {"caf\xe9", 8, "caf\xe9"},
    };
    for (const auto& c : cases) {
        console::copyToClipboard(c.clip);
        char buffer[16];
        // With no zeros left in the buffer, a missing terminator shows up as stray Z letters.
        std::memset(buffer, 'Z', sizeof buffer);
        console::pasteFromClipboard(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.clip << " " << c.size;
    }
    char untouched[4] = "xyz";
    // Size 0 leaves no room even for the terminator, so nothing may be written.
    console::pasteFromClipboard(untouched, 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST_F(Window, EmptyClipboardPastesAnEmptyText) {
    char buffer[8] = "old";
    console::pasteFromClipboard(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Window, DateAndTime) {
    platform::headless::setWallClock(2026, 3, 1, 10, 20, 30, 456);  // a Sunday
    uint16_t y, mo, d, dow, h, mi, s, cs;
    console::getDate(y, mo, d, dow);
    console::getTime(h, mi, s, cs);
    EXPECT_EQ(y, 2026);
    EXPECT_EQ(mo, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(dow, 0);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(mi, 20);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(cs, 45);
    platform::headless::setWallClock(2026, 3, 7, 23, 59, 59,
                                     990);  // Saturday, just before midnight
    // From 23:59:59.990 these 20 ms cross midnight: the delay must carry the wall clock on to the
    // 8th, with the weekday going from Saturday back to 0.
    console::delayMs(20);
    console::getDate(y, mo, d, dow);
    EXPECT_EQ(d, 8);
    EXPECT_EQ(dow, 0);
}

TEST_F(Window, DelaySleepsThenCollectsKeys) {
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 150\nx\n", script, error));
    console::openConsoleWindow();
    platform::headless::setScript(script);
    uint64_t start = platform::nowMs();
    console::delayMs(100);
    // The headless clock moves by exactly the delay, so equality can be demanded; the key due at
    // 150 is still to come.
    EXPECT_EQ(platform::nowMs() - start, 100u);
    EXPECT_EQ(console::keyCount(), 0);
    console::delayMs(100);
    EXPECT_EQ(console::keyCount(), 1) << "the key arrived 150 ms in, during the second delay";
}

TEST_F(Window, OutputStreamFlushesEveryStatementAndEvery128Bytes) {
    // No flush is called here: the end of the statement alone must bring the final "x" to the
    // screen.
    console::out() << "Linha " << 3 << console::endl << "x";
    EXPECT_EQ(trimmedRow(1), "Linha 3");
    EXPECT_EQ(trimmedRow(2), "x");
    console::resetConsole();
    // A key typed while a long text is written is collected by the flushes.
    platform::headless::injectEvent(platform::keyPressEvents('Q', 0, 'q')[1]);
    // At 300 bytes the text passes the 128-byte mark twice, and the key is collected although
    // nothing here reads or pumps.
    console::write(std::string(300, '-'));
    EXPECT_EQ(console::keyCount(), 1);
}

TEST_F(Window, ScriptedRunWritesTheTranscript) {
    std::string path = base + "/transcript.txt";
    ASSERT_TRUE(platform::transcriptOpen(path));
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("Up\nscreen\nz\n", script, error));
    platform::headless::setScript(script);
    console::write("ol\xe1");
    int status = -1;
    try {
        // The loop's only way out is the ProgramEnded thrown once the script has run out.
        for (;;) console::readKey();
    } catch (const ProgramEnded& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0) << "the end of the script closes the window";
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Two keys, two screens of a heading and 25 rows each, and the end record make 55 lines. It is
    // an assertion because the checks below index into them.
    ASSERT_EQ(lines.size(), 2u + 26 + 26 + 1);
    EXPECT_EQ(lines[0], "0 key 0 72");
    EXPECT_EQ(lines[1], "0 screen");
    // The console's single byte \xe1 becomes two bytes of UTF-8, and the row is padded to 80
    // columns: 3 characters and 77 spaces.
    EXPECT_EQ(lines[2], "ol\xc3\xa1" + std::string(77, ' '));
    EXPECT_EQ(lines[27], "0 key 122");
    EXPECT_EQ(lines[28], "0 screen");
    EXPECT_EQ(lines.back(), "0 end 0");
}

}  // namespace
