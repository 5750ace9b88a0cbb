/*
 * Drives the krform menu with scripted keys on the headless platform and checks the number chosen,
 * what is heard and what is drawn. A test opens a menu, adds items and queues a key script;
 * menuClose then returns the chosen item counted from 1, or 0 when nothing was chosen. The script
 * has to be queued before menuClose, and the transcript is read after it. Menu and transcript are
 * shared state, so tests that loop over cases clear the transcript before each one.
 */
#include "console/screen.h"
#include "console/window.h"
#include "ui_fixture.h"

namespace {

class Menu : public UiTest {
  protected:
    // Six items at column 10, line 5, 20 wide, on blue.
    void openSix() {
        // The last argument is the height: ten lines hold all six items, so this menu has no need
        // to scroll.
        krform::menuOpen(10, 5, 20, 1, 10);
        // Editar and the third item share a first letter only if the blank is skipped and the
        // accent ignored; the letter-jump cases depend on that pair and on the order of the items.
        for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"MN1", "Abrir"},
                 {"MN2", "Editar"},
                 {"MN3", " \xc9poca"},  // leading blank, accented capital
                 {"MN4", "Revisar"},
                 {"MN5", "Sair"},
                 {"MN6", "1 - um"}})
            krform::menuAdd(key, text);
    }
};

TEST_F(Menu, KeysTable) {
    // Each expected list starts with item 1, announced before the first key acts. Enter and Esc
    // add nothing to it. With e pressed three times the cursor goes 1, 2, 3, then past 6 round to
    // 2, and the click marks the wrap.
    const struct {
        const char* label;
        std::string script;
        int chosen;
        std::vector<std::string> heard;
    } cases[] = {
        {"Enter at once chooses item 1", "Enter", 1, {"say Abrir"}},
        {"Esc chooses nothing", "Down\nEsc", 0, {"say Abrir", "say Editar"}},
        {"a letter jumps to the next item beginning with it",
         "e\nEnter",
         2,
         {"say Abrir", "say Editar"}},
        {"the same letter again finds the accented capital behind a blank",
         "e\ne\nEnter",
         3,
         {"say Abrir", "say Editar", "say  \xc9poca"}},
        {"a third time wraps round with a tick",
         "e\ne\ne\nEnter",
         2,
         {"say Abrir", "say Editar", "say  \xc9poca", "click", "say Editar"}},
        {"a letter no item begins with: one full cycle, the cursor stays",
         "Down\nx\nEnter",
         2,
         {"say Abrir", "say Editar", "click", "say Editar"}},
        {"upper-case letters and digits jump too",
         "S\n1\nEnter",
         6,
         {"say Abrir", "say Sair", "say 1 - um"}},
        {"Up on the first item beeps and says it again",
         "Up\nEnter",
         1,
         {"say Abrir", "beep", "say Abrir"}},
        {"Down on the last item beeps and says it again",
         "End\nDown\nEnter",
         6,
         {"say Abrir", "say 1 - um", "beep", "say 1 - um"}},
        {"PgDn past the end stops on the last item with a beep",
         "PgDn\nEnter",
         6,
         {"say Abrir", "beep", "say 1 - um"}},
        {"PgUp past the top, Ctrl+PgDn and Ctrl+PgUp",
         "Down\nPgUp\nCtrl+PgDn\nCtrl+PgUp\nEnter",
         1,
         {"say Abrir", "say Editar", "beep", "say Abrir", "say 1 - um", "say Abrir"}},
        {"Ctrl+Q says the number and the count, then the item",
         "End\nUp\nUp\nCtrl+Q\nEnter",
         4,
         {"say Abrir", "say 1 - um", "say Sair", "say Revisar", "say 4 de 6", "say Revisar"}},
        {"Right spells the item, Left says it",
         "Down\nRight\nLeft\nEnter",
         2,
         {"say Abrir", "say Editar", "spell Editar", "say Editar"}},
        {"Ctrl+Alt+F9 runs the screen review, then says the item again",
         "Ctrl+Alt+F9\nEsc\nEnter",
         1,
         {"say Abrir", "beep", "beep", "beep", "say Abrir"}},
        {"Ctrl+F9 without Alt does nothing else", "Ctrl+F9\nEnter", 1, {"say Abrir", "say Abrir"}},
        {"F8 says the time, then the item again",
         "F8\nEnter",
         1,
         {"say Abrir", "clip _horas", "say Abrir"}},
        {"keys without a meaning say the item again",
         "Home\nF2\nEsc",
         0,
         {"say Abrir", "say Abrir", "say Abrir"}},
    };
    for (const auto& c : cases) {
        // Both resets come before the menu opens, so one case's items and sounds cannot leak into
        // the next case's count or transcript.
        krform::resetMenu();
        clearTranscript();
        openSix();
        keys(c.script);
        EXPECT_EQ(krform::menuClose(), c.chosen) << c.label;
        EXPECT_EQ(heard(), c.heard) << c.label;
        EXPECT_EQ(krform::menuCount(), 0) << c.label << ": the items are released";
    }
}

// A clip named by the key replaces the spoken text. With a bar in the key, the part before it is
// spelled and the part after it names the clip; if that clip is missing or unnamed, the whole text
// is spoken and no letter is spelled.
TEST_F(Menu, AnnouncesFromClipsWhenTheyExist) {
    std::string sounds = root + "/som/quadrim";
    std::filesystem::create_directories(sounds);
    for (const char* key : {"MNCLIP", "MNPART"})
        writeFile(sounds + "/" + key + ".wav", testWav(50));
    // SetUp has already started speech once; it is started again here after the clips are written,
    // before any case uses them.
    start();
    const struct {
        std::string key, text;
        std::vector<std::string> heard;
    } cases[] = {
        {"MNCLIP", "Com clipe", {"clip MNCLIP"}},
        {"MNNADA", "Sem clipe", {"say Sem clipe"}},
        {"L|MNPART", "L - letra e clipe", {"spell L", "clip MNPART"}},
        {"L|MNNADA", "L - sem clipe", {"say L - sem clipe"}},
        {"L|", "L - chave curta", {"say L - chave curta"}},
    };
    for (const auto& c : cases) {
        clearTranscript();
        krform::menuOpen(1, 1, 30, 1, 5);
        krform::menuAdd(c.key, c.text);
        keys("Right\nEnter");
        EXPECT_EQ(krform::menuClose(), 1) << c.key;
        std::vector<std::string> expected = c.heard;
        expected.push_back("spell " + c.text);  // Right always spells the text
        EXPECT_EQ(heard(), expected) << c.key;
    }
}

TEST_F(Menu, CtrlCCopiesTheItemText) {
    openSix();
    keys("Down\nDown\nCtrl+C\nEsc");
    EXPECT_EQ(krform::menuClose(), 0);
    char text[64] = "";
    console::pasteFromClipboard(text, sizeof text);
    EXPECT_STREQ(text, " \xc9poca");
    // The copy is confirmed by a click and the item is said again, so the last two events are
    // checked. The size check keeps h.size() - 2 from wrapping below zero.
    auto h = heard();
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h[h.size() - 2], "click");
    EXPECT_EQ(h.back(), "say  \xc9poca");
}

TEST_F(Menu, CloseLeavesTheScreenAsItWas) {
    console::setTextAttr(0x2E);
    for (int r = 1; r <= 24; ++r) {
        console::gotoXY(1, r);
        std::string line;
        for (int c = 0; c < 80; ++c) line += static_cast<char>('A' + (r + c) % 26);
        write(line);
    }
    // Attribute and cursor now differ from those used for the fill, so restoring the cells alone
    // would not pass the last three checks.
    console::setTextAttr(0x47);
    console::gotoXY(33, 7);
    std::vector<std::string> before;
    std::vector<uint8_t> attrs;
    for (int r = 1; r <= 25; ++r) {
        before.push_back(row(r));
        for (int c = 1; c <= 80; ++c) attrs.push_back(console::screenAttrAt(c, r));
    }
    openSix();
    keys("End\nEnter");
    EXPECT_EQ(krform::menuClose(), 6);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[static_cast<size_t>(r - 1)]) << r;
    size_t changed = 0;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            changed +=
                console::screenAttrAt(c, r) != attrs[static_cast<size_t>((r - 1) * 80 + c - 1)];
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(console::textAttr(), 0x47);
    EXPECT_EQ(console::whereX(), 33);
    EXPECT_EQ(console::whereY(), 7);
}

TEST_F(Menu, ScrollsAgainstTheLastConsoleLine) {
    // Height 5 from line 22 does not fit: the window moves up to line 21.
    krform::menuOpen(70, 22, 20, 1, 5);
    for (int i = 1; i <= 8; ++i) krform::menuAdd("", "Item " + std::to_string(i));
    keys("screen\nEnd\nscreen\nHome\nscreen\nEnter");
    EXPECT_EQ(krform::menuClose(), 1);
    // A screen entry in the script logs "screen" followed by 25 events, one per console line. A
    // block is taken only if its last line, at i + 25, exists.
    auto all = events();
    std::vector<std::vector<std::string>> screens;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == "screen" && i + 25 < all.size())
            screens.emplace_back(all.begin() + static_cast<long>(i) + 1,
                                 all.begin() + static_cast<long>(i) + 26);
    ASSERT_GE(screens.size(), 3u);
    // Left 70 + width 20 passes column 80: the window starts at column 60.
    auto cell = [](const std::vector<std::string>& s, int line) {
        return s[static_cast<size_t>(line - 1)].substr(59, 20);
    };
    // Five of eight items are visible. End brings item 8 to the bottom line, so the top shows 8 -
    // 5 + 1 = 4; Home brings back items 1 to 5.
    const struct {
        size_t screen;
        int line;
        std::string text;
    } expected[] = {
        {0, 21, "Item 1              "}, {0, 25, "Item 5              "},
        {1, 21, "Item 4              "}, {1, 25, "Item 8              "},
        {2, 21, "Item 1              "}, {2, 25, "Item 5              "},
    };
    for (const auto& e : expected)
        EXPECT_EQ(cell(screens[e.screen], e.line), e.text) << e.screen << " " << e.line;
}

TEST_F(Menu, CurrentItemHighlightedAndEchoedInLargePrint) {
    settings("[BAIXAVISAO]\nAMPLIACAO=2\n");
    start();
    openSix();
    // Drops what was drawn so far, leaving only text drawn while the keys are handled.
    platform::headless::clearDrawLog();
    keys("Down\nEsc");
    krform::menuClose();
    bool highlighted = false, large = false;
    for (const auto& d : platform::headless::drawnText()) {
        if (d.text.rfind("Editar", 0) != 0) continue;
        auto same = [](platform::Rgb a, platform::Rgb b) {
            return a.r == b.r && a.g == b.g && a.b == b.b;
        };
        // Editar may be drawn several times, so one match is enough. In the console font it must
        // be padded to the menu width, 6 letters and 14 blanks, in colour 14 on the menu's
        // background 1; any other font counts as the large print.
        if (d.font == console::consoleFont())
            highlighted |= d.text == "Editar              " &&
                           same(d.fg, console::paletteColour(14)) &&
                           same(d.bg, console::paletteColour(1));
        else
            large = true;
    }
    EXPECT_TRUE(highlighted);
    EXPECT_TRUE(large);
}

// Enter has no item to choose, so the answer is 0, as for Esc. Two keys give three beeps, one more
// than the keys pressed.
TEST_F(Menu, EmptyMenuBeepsAndAnswersNothing) {
    krform::menuOpen(1, 1, 10, 1, 3);
    keys("Down\nEnter");
    EXPECT_EQ(krform::menuClose(), 0);
    EXPECT_EQ(heard(), (std::vector<std::string>{"beep", "beep", "beep"}));
}

}  // namespace
