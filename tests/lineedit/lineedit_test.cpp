/*
 * Drives the one-line editor with scripted keys and compares its return code, the text left and
 * the sounds in order. The usual path is begin, which restarts console and speech under the
 * settings given, then edit, which loads the keys, empties the transcript, runs editLine and
 * gathers the three results in a Run. Tests that need another column, a narrower window or a look
 * at the screen call script and editLine themselves. Derived fixtures add a made-up power supply
 * folder, or a small program that records the arguments it was started with.
 */
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "console/output.h"
#include "speech/lineedit.h"
#include "tests/speech/speech_fixture.h"

namespace {

// The editor on the headless console: each run types a key script into editLine
// and keeps what a blind user hears (clips, characters, clicks, beeps, texts).
class LineEditor : public SpeechTest {
  protected:
    void SetUp() override {
        SpeechTest::SetUp();
        // Clips that the tests below expect by name. The character * is heard as dtmf_X, which is
        // why an X is in the list.
        for (const char* key :
             {"_DEL", "_APICPO", "_APFCPO", "_CPOAPA", "_VELOC", "_FALACI", "_FALDLG", "_SEMBAT",
              "_SEMENER", "_FON99", "dtmf_5", "dtmf_X", "dtmf_#"})
            writeFile(letters + "/" + key + ".wav", testWav(200));
        speech::resetLineEditor();
    }

    void TearDown() override {
        speech::resetLineEditor();
        SpeechTest::TearDown();
    }

    // A fresh console and speech service with these settings (CURSORLEGADO is
    // read when the window opens).
    void begin(const std::string& ini) {
        // Tables call begin once for each row, so from the second call on the running speech is
        // closed before the resets. The settings must be in place before start.
        if (started) speech::speechDone();
        sound::resetSound();
        console::resetConsole();
        console::resetLargePrint();
        speech::resetSpeech();
        settings(ini);
        start();
        started = true;
    }

    static void script(const std::string& keys) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        // ASSERT_TRUE returns from this helper and not from the test: after a script that does not
        // parse, the caller goes on without the new keys.
        ASSERT_TRUE(platform::parseKeyScript(keys, entries, error)) << error;
        platform::headless::setScript(entries);
    }

    struct Run {
        int code;
        std::string text;
        std::string heard;
    };

    // Edits `text` at row 5 with the keys given; the script must end the editing.
    Run edit(std::string text, const std::string& keys, int maxLen = 20, bool editable = true) {
        script(keys);
        // Emptied just before editing, so heard() covers this edit and not the sounds of begin or
        // of an earlier edit.
        clearTranscript();
        // The text is this function's own copy, which editLine changes in place. maxLen is passed
        // as both the field's length and its window, so a field edited here does not scroll.
        int code = speech::editLine(text, 1, 5, maxLen, maxLen, editable);
        return {code, text, heard()};
    }

    std::string heard() {
        std::string out;
        // Events of other kinds, such as the "screen" used below, are left out. The kinds stay
        // mixed in the order they happened: "click; click; char 97" is two clicks and then the
        // letter a, given by its code.
        for (const auto& e : eventsOf({"char", "clip", "click", "beep", "say", "spell"}))
            out += (out.empty() ? "" : "; ") + e;
        return out;
    }

    static std::string clipboard() {
        char buffer[256] = {};
        console::pasteFromClipboard(buffer, sizeof buffer);
        return buffer;
    }

    bool started = false;
};

// One row of the key table. heard is the joined form that heard() builds. code defaults to 13,
// which Enter gives; rows ended by another key state their own, such as 9 for Tab or 72 for Up.
struct EditCase {
    const char* label;
    const char* ini;
    const char* text;
    const char* keys;
    int maxLen;
    bool editable;
    const char* result;
    const char* heard;
    int code = 13;
};

// Selects the modern cursor. Rows with empty settings get the legacy one, which is thus the
// default.
const char* const legacyOff = "[VIDEO]\nCURSORLEGADO=Nao\n";

// The two cursors differ in what a move to the right says: on "casa", three Rights say c, a, s in
// legacy, the letters left behind, and a, s, a in modern, the letters reached. Both end on the
// last a, so "!" gives "cas!a". Delete differs too: legacy names the character removed, modern the
// one that takes its place.
TEST_F(LineEditor, KeysAndWhatTheyDo) {
    // Ctrl+Backspace removes the whole word under the cursor, not just the part before it: in "uma
    // casa azul", with the cursor on the first a of "casa", the word and one blank go, leaving
    // "uma azul". Deleting a selection says _DEL once for the whole and again before each letter,
    // unless FALARTUDO is off. Blanks at the end are dropped from the result, as the Escape row
    // shows.
    const EditCase cases[] = {
        // The first-key rule.
        {"typing first replaces the text, two clicks", "", "casa", "a\nEnter", 20, true, "a",
         "click; click; char 97"},
        {"a move first keeps the text", "", "casa", "Right\nx\nEnter", 20, true, "cxasa",
         "char 99; char 120"},
        {"typing first into a blank field: no clicks", "", "", "o\nEnter", 20, true, "o",
         "char 111"},
        {"read-only: clicks, nothing changes", "", "casa", "a\nEnter", 20, false, "casa",
         "click; click"},
        {"control key first: clicks, text kept", "", "casa", "Ctrl+A\nEnter", 20, true, "casa",
         "click; click"},
        // The two cursor behaviours.
        {"legacy: Right at 3 says s, then steps", "", "casa", "Right\nRight\nRight\n!\nEnter", 20,
         true, "cas!a", "char 99; char 97; char 115; char 33"},
        {"modern: Right steps to 4, then says a", legacyOff, "casa",
         "Right\nRight\nRight\n!\nEnter", 20, true, "cas!a", "char 97; char 115; char 97; char 33"},
        {"legacy: Left at 1 beeps", "", "casa", "Left\nEnter", 20, true, "casa", "beep"},
        {"modern: Left at 1 says the first", legacyOff, "casa", "Left\nEnter", 20, true, "casa",
         "char 99"},
        {"legacy: Home and End are silent", "", "casa", "End\nHome\nEnter", 20, true, "casa", ""},
        {"modern: End says the blank after the text", legacyOff, "casa", "End\nHome\nEnter", 20,
         true, "casa", "char 32; char 99"},
        {"modern: End of a full field says code 0", legacyOff, "casa", "End\nEnter", 4, true,
         "casa", "char 0"},
        {"Right past the end beeps", "", "ab", "End\nRight\nEnter", 2, true, "ab", "beep"},
        {"Alt+Right spells the letter's name", "", "casa", "Alt+Right\nEnter", 20, true, "casa",
         "clip _FON99"},
        // Deleting.
        {"legacy Delete: _DEL and the character", "", "casa", "Delete\nEnter", 20, true, "asa",
         "clip _DEL; char 99"},
        {"modern Delete: the character now there", legacyOff, "casa", "Delete\nEnter", 20, true,
         "asa", "char 97"},
        {"selection deleted with Shift held", "", "casa",
         "Shift+Right\nShift+Right\nShift+Right\nShift+Delete\nEnter", 20, true, "a",
         "char 99; char 97; char 115; clip _DEL; clip _DEL; char 99; clip _DEL; char 97; "
         "clip _DEL; char 115"},
        {"selection deleted without _DEL when FALARTUDO is off", "[KIRANO]\nFALARTUDO=Nao\n",
         "casa", "Shift+Right\nShift+Right\nShift+Delete\nEnter", 20, true, "sa",
         "char 99; char 97; char 99; char 97"},
        {"plain Delete after a selection deletes the selection", "", "casa",
         "Shift+Right\nShift+Right\nDelete\nEnter", 20, true, "sa",
         "char 99; char 97; clip _DEL; clip _DEL; char 99; clip _DEL; char 97"},
        {"a move without Shift drops the selection; Delete then takes one character", "", "casa",
         "Shift+Right\nShift+Right\nLeft\nDelete\nEnter", 20, true, "csa",
         "char 99; char 97; char 97; clip _DEL; char 97"},
        {"after a selection is deleted, Delete takes the next character", "", "casa",
         "Shift+Right\nDelete\nDelete\nEnter", 20, true, "sa",
         "char 99; clip _DEL; clip _DEL; char 99; clip _DEL; char 97"},
        {"Delete in a read-only field does nothing", "", "casa",
         "Shift+Right\nShift+Delete\nDelete\nEnter", 20, false, "casa", "char 99"},
        {"Backspace at 1 beeps", "", "casa", "Backspace\nEnter", 20, true, "casa", "beep"},
        {"Backspace deletes before the cursor", "", "casa", "Right\nRight\nBackspace\nEnter", 20,
         true, "csa", "char 99; char 97; clip _DEL; char 97"},
        {"Ctrl+Backspace deletes the word and its blanks", "", "uma casa azul",
         "Ctrl+Right\nRight\nCtrl+Backspace\nEnter", 20, true, "uma azul",
         "click; char 99; click; click; click; clip _DEL; char 99; char 97; char 115; char 97; "
         "char 32"},
        // Whole-field commands.
        {"Ctrl+S at 4 keeps the rest", "", "abcdef", "Right\nRight\nRight\nCtrl+S\nEnter", 20, true,
         "def", "char 97; char 98; char 99; clip _APICPO"},
        {"Ctrl+D blanks to the end", "", "abcdef", "Right\nRight\nCtrl+D\nEnter", 20, true, "ab",
         "char 97; char 98; clip _APFCPO"},
        {"Ctrl+Y blanks the field", "", "abcdef", "Ctrl+Y\nEnter", 20, true, "", "clip _CPOAPA"},
        {"Ctrl+U restores the text", "", "abc", "x\nCtrl+U\nEnter", 20, true, "abc",
         "click; click; char 120; beep; beep; beep"},
        {"Ctrl+S in a read-only field is silent", "", "abcdef", "Right\nCtrl+S\nCtrl+Y\nEnter", 20,
         false, "abcdef", "char 97"},
        {"Ctrl+K says the position", "", "abc", "Right\nRight\nCtrl+K\nEnter", 20, true, "abc",
         "char 97; char 98; say 3"},
        {"Ctrl+F1 reads the field", "", "abc", "Ctrl+F1\nEnter", 20, true, "abc", "say abc"},
        {"typing past the length beeps", "", "abc", "End\nd\nEnter", 3, true, "abc", "beep"},
        {"typing at the end of a full field drops its last character", "", "abc", "Right\nx\nEnter",
         3, true, "axb", "char 97; char 120"},
        {"F4 silences the typing echo", "", "", "F4\na\nF4\nb\nEnter", 20, true, "ab",
         "clip _FALDLG; clip _FALACI; char 98"},
        // Words.
        {"F1 on RJ 2024: spelled, then the number, then the end", "", "RJ 2024",
         "F1\nF1\nF1\nEnter", 20, true, "RJ 2024", "spell RJ; char 82; char 74; say 2024; beep"},
        {"F1 reads a word with a vowel", "", "Rio -5", "F1\nF1\nEnter", 20, true, "Rio -5",
         "say Rio; say -5; clip _MENOS"},
        {"F1 spells a sign", "", "?ab", "F1\nEnter", 20, true, "?ab", "spell ?; char 63"},
        {"Ctrl+Right past the last word beeps and goes to the end", "", "uma casa",
         "Ctrl+Right\nCtrl+Right\n!\nEnter", 20, true, "uma casa!", "click; beep; char 33"},
        {"Ctrl+Right in the blanks after the last word", "", "ab   ",
         "Right\nRight\nRight\nCtrl+Right\n!\nEnter", 20, true, "ab!",
         "char 97; char 98; char 32; beep; char 33"},
        {"Ctrl+Right stops at a number", "", "12ab 7", "Ctrl+Right\n!\nEnter", 20, true, "12!ab 7",
         "click; char 33"},
        {"Ctrl+Left to the start of the word, then beep", "", "uma casa",
         "End\nCtrl+Left\nCtrl+Left\nCtrl+Left\n!\nEnter", 20, true, "!uma casa",
         "click; click; beep; char 33"},
        // Keys that end the editing.
        {"Tab", "", "abc", "Tab", 20, true, "abc", "", 9},
        {"Escape", "", "abc  ", "Esc", 20, true, "abc", "", 27},
        {"Up", "", "abc", "Up", 20, true, "abc", "", 72},
        {"Ctrl+F9", "", "abc", "Ctrl+F9", 20, true, "abc", "", 102},
        {"Alt+digits are ignored", "", "abc", "Ctrl+Alt+1\nEnter", 20, true, "abc", ""},
        {"Ctrl+Alt+F9 runs the screen review", "", "abc", "Ctrl+Alt+F9\nEsc\nEnter", 20, true,
         "abc", "beep; beep; beep"},
        {"F8 and Ctrl+F8 say the time and the date; the key after them is not the first", "", "abc",
         "F8\nCtrl+F8\nx\nEnter", 20, true, "xabc",
         "clip _horas; clip _Segunda; clip _de; clip _Janeiro; clip _de; char 120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        begin(c.ini);
        Run run = edit(c.text, c.keys, c.maxLen, c.editable);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.text, c.result);
        EXPECT_EQ(run.heard, c.heard);
    }
}

TEST_F(LineEditor, FieldOnScreenAndSelectionOnDarkGrey) {
    begin("");
    console::gotoXY(1, 5);
    console::write(std::string(80, '#'));
    uint8_t attr = console::textAttr();
    // The selection is looked for in this log, so drawing done before the edit must not be in it.
    platform::headless::clearDrawLog();
    // Right leaves the cursor on b, and the two Shift+Rights select b and c, the "bc" searched for
    // below.
    script("Right\nShift+Right\nShift+Right\nEnter");
    std::string text = "abcdef";
    speech::editLine(text, 3, 5, 10, 10, true);
    // The row is cleared after the field; on return the cursor is at the field's start.
    EXPECT_EQ(row(5), "##abcdef" + std::string(72, ' '));
    EXPECT_EQ(console::whereX(), 3);
    EXPECT_EQ(console::whereY(), 5);
    // Column 4 holds the b that was selected, so this also shows that the grey is gone after
    // Enter.
    EXPECT_EQ(console::screenAttrAt(4, 5), attr);
    EXPECT_EQ(console::textAttr(), attr);
    // The grey is there during the edit alone, so it is sought among the drawing calls: one piece
    // with exactly the text "bc" on the background of palette entry 8.
    bool greySelection = false;
    for (const auto& d : platform::headless::drawnText())
        if (d.text == "bc" && d.bg.r == console::paletteColour(8).r &&
            d.bg.g == console::paletteColour(8).g && d.bg.b == console::paletteColour(8).b)
            greySelection = true;
    EXPECT_TRUE(greySelection);
}

TEST_F(LineEditor, LongFieldScrollsUnderItsWindow) {
    begin("");
    std::string text = "0123456789abcdefghij";
    // The "screen" entry puts the rows into the transcript in mid-edit, which the screen after the
    // return could not show. The field may hold 30 characters but its window is 8 wide, and End
    // puts the cursor after the twentieth.
    script("End\nscreen\nEnter");
    speech::editLine(text, 1, 5, 30, 8, true);
    auto all = events();
    auto at = std::find(all.begin(), all.end(), "screen");
    // An ASSERT, since at[5] would read past the list if the entry were not there. The rows follow
    // the entry, so at[5] is row 5.
    ASSERT_NE(at, all.end());
    // The cursor after the last character: the view shows the last eight.
    EXPECT_EQ(at[5].substr(0, 9), "cdefghij ");
    // On return the field's start is shown again.
    EXPECT_EQ(trimmedRow(5), "01234567");
}

// Moves are spoken but the paste itself is not, so heard lists the letters passed on the way. A
// paste takes the text up to the first line end and then what fits: "abc" in a field of 5 takes
// two of nine digits and gives "abc12". With b, c and d selected, "XY" makes "aXYef".
TEST_F(LineEditor, CopyAndPaste) {
    const struct {
        const char* label;
        const char* text;
        int maxLen;
        const char* clipboardBefore;
        const char* keys;
        const char* result;
        const char* clipboardAfter;
        const char* heard;
    } cases[] = {
        {"copy without a selection: the text and a line end", "abc", 20, "", "Ctrl+C\nEnter", "abc",
         "abc\r\n", ""},
        {"copy of a full field", "abcd", 4, "", "Ctrl+Insert\nEnter", "abcd", "abcd\r\n", ""},
        {"copy of the selection, no line end", "abcdef", 20, "",
         "Right\nShift+Right\nShift+Right\nCtrl+C\nEnter", "abcdef", "bc",
         "char 97; char 98; char 99"},
        {"copy of a leftward selection", "abcdef", 20, "",
         "End\nShift+Left\nShift+Left\nCtrl+Insert\nEnter", "abcdef", "ef", "char 102; char 101"},
        {"paste of two lines takes the first", "xy", 20, "um\r\ndois", "Right\nCtrl+V\nEnter",
         "xumy", "um\r\ndois", "char 120"},
        {"paste as the first key replaces the text", "xy", 20, "um\ndois", "Ctrl+V\nEnter", "um",
         "um\ndois", "click; click"},
        {"paste over a selection replaces it", "abcdef", 20, "XY",
         "Right\nShift+Right\nShift+Right\nShift+Right\nCtrl+V\nEnter", "aXYef", "XY",
         "char 97; char 98; char 99; char 100"},
        {"Shift+Insert pastes at the cursor", "abc", 20, "12", "Right\nShift+Insert\nEnter",
         "a12bc", "12", "char 97"},
        {"paste is cut to the field", "abc", 5, "123456789", "End\nCtrl+V\nEnter", "abc12",
         "123456789", ""},
        {"paste into a read-only field works", "abc", 20, "z", "Right\nCtrl+V\nEnter", "azbc", "z",
         "char 97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        begin("");
        // Set for each row, even to empty text, so that a row does not start with what the row
        // before copied.
        console::copyToClipboard(c.clipboardBefore);
        // The label decides this: a row whose label contains "read-only" runs on a field that is
        // not editable, so rewording the label can change the case.
        bool editable = std::string(c.label).find("read-only") == std::string::npos;
        Run run = edit(c.text, c.keys, c.maxLen, editable);
        EXPECT_EQ(run.code, 13);
        EXPECT_EQ(run.text, c.result);
        EXPECT_EQ(clipboard(), c.clipboardAfter);
        EXPECT_EQ(run.heard, c.heard);
    }
}

TEST_F(LineEditor, AltF1EndsWith104) {
    begin("");
    // Alt+F1 reaches the program once Ctrl+Break no longer guards the system keys.
    console::setBreakKeyActive(false);
    Run run = edit("abc", "Alt+F1");
    EXPECT_EQ(run.code, 104);
    EXPECT_EQ(run.heard, "");
}

TEST_F(LineEditor, TelephoneTones) {
    // The tones keep their pitch under the speed's rate boost, which comes back after them.
    begin("[SINTETIZADOR]\nRAPIDINHO3=Sim\n");
    // Without the boost on at the start, the check of the rate below would prove nothing.
    ASSERT_TRUE(sound::wavOptions().rateBoost);
    // Pushed straight to the console, this key is read before the scripted Enter.
    console::pushKey(28);  // Ctrl+\ .
    platform::headless::clearPlayedBlocks();
    Run run = edit("5a*,#", "Enter");
    // In "5a*,#" the a and the comma have no tone and are passed over in silence.
    EXPECT_EQ(run.heard, "clip dtmf_5; clip dtmf_X; clip dtmf_#");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(platform::headless::playedBlocks().empty());
    for (const auto& b : platform::headless::playedBlocks()) EXPECT_EQ(b.format.rate, 11025);
    EXPECT_TRUE(sound::wavOptions().rateBoost);
}

// Speech starts at 4 while the settings say 2, so the outcomes can be told apart: 0 goes back to
// the configured 2, 9 gives 3, and Esc leaves the 4.
TEST_F(LineEditor, SpeedChange) {
    const struct {
        const char* keys;
        int speed;
        const char* heard;
    } cases[] = {
        {"Ctrl+F4\n5\nEnter", 5, "clip _VELOC; char 53"},
        {"Ctrl+F4\n1\nEnter", 1, "clip _VELOC; char 49"},
        {"Ctrl+F4\n0\nEnter", 2, "clip _VELOC; char 48"},  // the configured speed
        {"Ctrl+F4\n9\nEnter", 3, "clip _VELOC; char 57"},
        {"Ctrl+F4\nEsc\nEnter", 4, "clip _VELOC"},  // unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        begin("[TRADUTOR]\nVELOCIDADE=2\n");
        // Speech started by begin is closed and started again, to choose the speed and to give a
        // program sound folder.
        speech::speechDone();
        speech::speechInit(4, root + "/som/quadrim");
        Run run = edit("abc", c.keys);
        EXPECT_EQ(run.code, 13);
        EXPECT_EQ(run.heard, c.heard);
        EXPECT_EQ(speech::speechSettings().currentSpeed, c.speed);
        // Changing the speed must not lose the program's folder, which is kept with a slash added
        // at the end.
        EXPECT_EQ(speech::speechSettings().programSoundFolder, root + "/som/quadrim/");
    }
}

// A speed chosen with Ctrl+F4 while editing stays whole once the editing ends:
// the phrase after it sounds as it does when speech starts at that speed.
TEST_F(LineEditor, SpeedChosenWhileEditingOutlivesTheEdit) {
    const struct {
        const char* ini;
        int from, to;
    } cases[] = {
        {"[SINTETIZADOR]\nRAPIDINHO5=Sim\n", 3, 5},
        {"[SINTETIZADOR]\nRAPIDINHO5=Sim\n", 5, 3},
        {"[SINTETIZADOR]\nCORTAFALA4=Sim\nRAPIDINHO4=Sim\n", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + std::to_string(c.from) + " to " + std::to_string(c.to));
        begin(c.ini);
        speech::speechDone();
        // The reference: the phrase as it sounds when speech starts at the target speed, under the
        // same settings.
        start(c.to);
        const PhraseSound wanted = phraseSound("guarda chuva");
        speech::speechDone();
        start(c.from);
        // If the two speeds sounded the same, the comparison after the edit would pass even with
        // no change of speed.
        ASSERT_NE(phraseSound("guarda chuva"), wanted) << "the two speeds sound alike";
        edit("abc", "Ctrl+F4\n" + std::to_string(c.to) + "\nEnter");
        EXPECT_EQ(phraseSound("guarda chuva"), wanted);
        EXPECT_EQ(phraseSound("guarda chuva"), wanted) << "and the next phrase too";
    }
}

// A folder laid out as /sys/class/power_supply.
class PowerSupplies : public LineEditor {
  protected:
    void supply(const std::string& name,
                std::initializer_list<std::pair<const char*, const char*>> files) {
        std::string folder = base + "/power/" + name;
        std::filesystem::create_directories(folder);
        for (const auto& [file, value] : files) std::ofstream(folder + "/" + file) << value << "\n";
    }
    std::string folder() const { return base + "/power"; }
};

TEST_F(PowerSupplies, CtrlF11SaysTheBatteryAndEditingGoesOn) {
    speech::setPowerSupplyFolder(folder());
    begin("");
    std::filesystem::create_directories(folder());
    // The folder exists but is empty, which is the case of no battery.
    Run none = edit("abc", "Ctrl+F11\nEnter");
    EXPECT_EQ(none.heard, "clip _SEMBAT");
    EXPECT_EQ(none.code, 13);

    // The capacity is spoken as it stands with a percent sign, and a Mains supply with online 0
    // adds _SEMENER.
    supply("BAT0", {{"type", "Battery"}, {"capacity", "57"}});
    supply("AC", {{"type", "Mains"}, {"online", "0"}});
    Run offline = edit("abc", "Ctrl+F11\nx\nEnter");
    // The echo of x is a char event, so leaving that kind out keeps the list to the battery's
    // part.
    auto says = eventsOf({"say", "clip"});
    EXPECT_EQ(says, (std::vector<std::string>{"say 57%", "clip _SEMENER"}));
    EXPECT_EQ(offline.text, "xabc") << "the key after Ctrl+F11 is no longer the first";
}

// What F12 would start, and what it does start.
class Links : public LineEditor {};

TEST_F(Links, CommandOfAWord) {
    const struct {
        const char* ini;
        const char* word;
        std::vector<std::string> command;
    } cases[] = {
        {"[KIRANO]\nPROG.HTM=/usr/bin/navegador\n",
         "http://exemplo.org/a?b=1&c=2",
         {"/usr/bin/navegador", "http://exemplo.org/a?b=1&c=2"}},
        {"[KIRANO]\nPROG.HTM=/usr/bin/navegador\n",
         "www.exemplo.org",
         {"/usr/bin/navegador", "www.exemplo.org"}},
        {"", "https://exemplo.org", {"xdg-open", "https://exemplo.org"}},
        {"[KIRANO]\nPROG.TXT=editor\n", "notas.txt", {"editor", "notas.txt"}},
        {"[KIRANO]\nPROG.TXT=editor\n", "notas.TxTx", {"editor", "notas.TxTx"}},
        {"", "relat\xf3rio.pdf", {"xdg-open", "relat\xc3\xb3rio.pdf"}},
        {"", "jogo.exe", {"/home/u/jogos/jogo.exe"}},
        // A host name is an address unless a file of that name is in the folder.
        {"", "prog.COM", {"xdg-open", "http://prog.COM"}},
        {"", "site.com", {"xdg-open", "http://site.com"}},
        {"[KIRANO]\nPROG.HTM=navegador\n",
         "exemplo.com.br/jogo?a=1",
         {"navegador", "exemplo.com.br/jogo?a=1"}},
        {"", "www.exemplo.org", {"xdg-open", "http://www.exemplo.org"}},
        {"", "/opt/jogo.exe", {"/opt/jogo.exe"}},
        // No dot: the first three letters are the extension.
        {"[KIRANO]\nPROG.LEI=leitor\n", "leiame", {"leitor", "leiame"}},
        {"[KIRANO]\nPROG.HTM=\n", "Http://x", {"xdg-open", "Http://x"}},
        // A leading "-" is a file name here, never an option of the opener.
        {"[KIRANO]\nPROG.TXT=editor\n", "--help.txt", {"editor", "./--help.txt"}},
        {"", "-e.pdf", {"xdg-open", "./-e.pdf"}},
        {"", "-x.exe", {"/home/u/jogos/-x.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        settings(c.ini);
        EXPECT_EQ(speech::linkCommand(c.word, "/home/u/jogos"), c.command);
    }
    // The root folder already ends in a slash, and a second one must not be added.
    EXPECT_EQ(speech::linkCommand("jogo.exe", "/")[0], "/jogo.exe");
    // Only a program that runs itself is asked about.
    EXPECT_TRUE(speech::linkFor("jogo.exe", "/home/u/jogos").runsAProgram);
    EXPECT_FALSE(speech::linkFor("site.com", "/home/u/jogos").runsAProgram);
    EXPECT_FALSE(speech::linkFor("notas.txt", "/home/u/jogos").runsAProgram);
}

// A program that writes the arguments it got, one a line, next to itself.
class StartedPrograms : public LineEditor {
  protected:
    void SetUp() override {
        LineEditor::SetUp();
        program = base + "/mostra";
        // The arguments go to a .tmp file that is renamed when complete, so a test that waits for
        // .out cannot read a half-written list.
        std::ofstream(program) << "#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                  "mv \"$0.tmp\" \"$0.out\"\n";
        // Without the execute bit the script could not be started directly.
        chmod(program.c_str(), 0755);
    }

    // The arguments the program got, waiting for it in real time.
    std::vector<std::string> argumentsReceived() {
        // Waits 1000 * 10 ms, about ten seconds, before giving up. A program that was not started
        // then gives an empty list, which fails the comparison.
        for (int i = 0; i < 1000 && !std::filesystem::exists(program + ".out"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(program + ".out");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Removed so that the next call waits for its own result and does not read this one.
        std::filesystem::remove(program + ".out");
        return lines;
    }

    std::string program;
};

TEST_F(StartedPrograms, F12OpensTheTrimmedWordWithoutAShell) {
    const struct {
        const char* text;
        const char* keys;
        const char* argument;
    } cases[] = {
        // The opening bracket is trimmed, the closing one is not in the set.
        {"veja (www.exemplo.org) hoje", "Ctrl+Right\nRight\nF12\nEnter", "www.exemplo.org)"},
        {"{www.a.org}. fim", "Right\nF12\nEnter", "www.a.org}"},
        {"*_www.b.org..._", "F12\nEnter", "www.b.org"},
        // Shell metacharacters reach the program inside the one argument.
        {"a;b|c&$(touch${IFS}INVADIDO)`id`>x'q'.txt", "F12\nEnter",
         "a;b|c&$(touch${IFS}INVADIDO)`id`>x'q'.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        begin("[KIRANO]\nPROG.HTM=" + program + "\nPROG.TXT=" + program + "\n");
        Run run = edit(c.text, c.keys, 60);
        EXPECT_EQ(run.code, 13);
        EXPECT_EQ(argumentsReceived(), std::vector<std::string>{c.argument});
    }
    // The file a shell would have made by running the touch inside the last word. It is looked for
    // in the current folder and in the test's own.
    EXPECT_FALSE(std::filesystem::exists("INVADIDO"));
    EXPECT_FALSE(std::filesystem::exists(base + "/INVADIDO"));
}

// F12 never runs a file unasked: an address goes to the browser, and a
// program in the folder is named in a question and runs only on "S".
TEST_F(StartedPrograms, F12RunsNoProgramWithoutTheAnswerYes) {
    const std::string folder = base + "/pasta";
    std::filesystem::create_directories(folder);
    // Each would leave its mark if it ran.
    for (const char* name : {"site.com", "jogo.exe"}) {
        const std::string file = folder + "/" + name;
        std::ofstream(file) << "#!/bin/sh\ntouch \"$0.rodou\"\n";
        chmod(file.c_str(), 0755);
    }
    std::filesystem::remove(folder + "/site.com");  // an address, not a file here
    const std::string before = std::filesystem::current_path().string();
    // The words typed are bare names, so this folder has to be the current one for jogo.exe to be
    // found. The change holds for the whole process and is put back at the end; the loop uses
    // EXPECT, which does not return early.
    std::filesystem::current_path(folder);
    const struct {
        const char* word;
        const char* keys;
        std::vector<std::string> browser;  // what PROG.HTM got
        bool ran;
        bool asked;
    } cases[] = {
        {"site.com", "F12\nEnter", {"site.com"}, false, false},
        {"jogo.exe", "F12\nn\nEnter", {}, false, true},
        {"jogo.exe", "F12\nEsc\nEnter", {}, false, true},
        {"jogo.exe", "F12\nS\nEnter", {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.keys);
        begin("[KIRANO]\nPROG.HTM=" + program + "\n");
        Run run = edit(c.word, c.keys, 60);
        EXPECT_EQ(run.code, 13);
        EXPECT_EQ(run.heard.find("say Executar o programa ") != std::string::npos, c.asked)
            << run.heard;
        // argumentsReceived waits about ten seconds when nothing arrives, so it is called just for
        // the row that expects the browser.
        if (!c.browser.empty()) {
            EXPECT_EQ(argumentsReceived(), c.browser);
        }
        const std::string mark = folder + "/" + c.word + ".rodou";
        for (int i = 0; i < 100 && c.ran && !std::filesystem::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // There is nothing to wait for when the program must not run, so a start by mistake gets
        // 200 ms to leave its mark.
        if (!c.ran) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(std::filesystem::exists(mark), c.ran);
        // jogo.exe is used in three rows, so a mark left behind would count against the next.
        std::filesystem::remove(mark);
    }
    std::filesystem::current_path(before);
}

TEST_F(StartedPrograms, MissingProgramOrEmptyWord) {
    begin("[KIRANO]\nPROG.TXT=" + base + "/nao-existe\n");
    // F12 counts as the first key even when the start fails, so x is put before the text instead
    // of replacing it, and no beep or click is heard.
    Run missing = edit("carta.txt", "F12\nx\nEnter");
    EXPECT_EQ(missing.code, 13);
    EXPECT_EQ(missing.text, "xcarta.txt") << "editing goes on after a failed start";
    EXPECT_EQ(missing.heard, "char 120");

    // Three Rights put the cursor on the bracket. The word "(*." loses its three characters to the
    // trimming, so nothing is left to open and the editor beeps.
    Run trimmed = edit("ab (*.", "Right\nRight\nRight\nF12\nEnter");
    EXPECT_EQ(trimmed.heard, "char 97; char 98; char 32; beep") << "only trimmed characters";
    // Here the third Right ends on a blank, with no word to open, and the answer is the same beep.
    Run blank = edit("ab   c", "Right\nRight\nRight\nF12\nEnter");
    EXPECT_EQ(blank.heard, "char 97; char 98; char 32; beep") << "a blank under the cursor";
}

}  // namespace
