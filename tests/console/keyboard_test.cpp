/*
 * Feeds key, mouse and focus events to the console on the headless platform and checks what a
 * reader gets back. Most tests press keys by name, which puts bytes in a key buffer, then drain
 * the buffer and compare. Later groups build on that path: whole keys with hot keys and an Alt
 * prefix, braille chords made from key-down and key-up calls, line input with its echo on the
 * screen, and the tones that mark a change of braille mode. The console keeps its state outside
 * the fixtures, so tests that loop over cases empty the buffer or reset the console between them.
 */
#include <fstream>

#include "console/keycodes.h"
#include "console/tone.h"
#include "console_fixture.h"
#include "platform/transcript.h"

namespace {

// Opens the window before each test. A test that needs its own settings has to reset the console,
// write them and open the window again, as ModeFromTheSettings does.
class Keys : public ConsoleTest {
  protected:
    // The base setup goes first because it selects the headless backend and the temporary settings
    // folder, which must be in place before a window opens.
    void SetUp() override {
        ConsoleTest::SetUp();
        console::openConsoleWindow();
    }
};

// An extended key is two bytes, a 0 and then its code, while a character is one byte. The ç
// arrives as the UTF-8 pair C3 A7 and is buffered as the single byte 231. Ctrl with a letter gives
// its place in the alphabet, so Ctrl+Z is 26. Mouse input borrows key codes: a left click reads as
// Enter and a wheel turn as Up or Down.
TEST_F(Keys, KeyCodeTable) {
    const struct {
        const char* key;
        std::vector<int> codes;
    } cases[] = {
        {"Up", {0, 72}},
        {"Ctrl+Up", {0, 113}},
        {"Shift+Up", {0, 72}},
        {"Ctrl+Down", {0, 114}},
        {"Insert", {0, 82}},
        {"Ctrl+Insert", {0, 255}},
        {"Shift+Insert", {0, 254}},
        {"Ctrl+Shift+Insert", {0, 255}},
        {"Delete", {0, 83}},
        {"Ctrl+Delete", {0, 83}},
        {"F1", {0, 59}},
        {"Ctrl+F1", {0, 94}},
        {"F10", {0, 68}},
        {"F11", {0, 69}},
        {"F12", {0, 70}},
        {"Ctrl+F12", {0, 105}},
        {"Home", {0, 71}},
        {"Ctrl+Home", {0, 119}},
        {"End", {0, 79}},
        {"Ctrl+End", {0, 117}},
        {"PgUp", {0, 73}},
        {"Ctrl+PgUp", {0, 132}},
        {"PgDn", {0, 81}},
        {"Ctrl+PgDn", {0, 118}},
        {"Ctrl+Left", {0, 115}},
        {"Ctrl+Right", {0, 116}},
        {"Alt+Left", {0, 75}},
        {"Alt+Right", {0, 77}},
        {"Enter", {13}},
        {"Ctrl+Enter", {10}},
        {"Backspace", {8}},
        {"Ctrl+Backspace", {127}},
        {"Esc", {27}},
        {"Tab", {9}},
        {"Ctrl+a", {1}},
        {"Ctrl+Z", {26}},
        {"Ctrl+\\", {28}},
        {"a", {97}},
        {"A", {65}},
        {"\xc3\xa7", {231}},
        {"$", {36}},
        {"Space", {32}},
        {"Ctrl+Alt+A", {0, 30}},
        {"Ctrl+Alt+Q", {0, 16}},
        {"Ctrl+Alt+1", {0, 120}},
        {"Ctrl+Alt+0", {0, 129}},
        {"Alt+A", {}},
        {"Alt+F5", {}},
        {"MouseLeft", {13}},
        {"MouseRight", {27}},
        {"MouseMiddle", {0, 67}},
        {"WheelUp", {0, 72}},
        {"WheelDown", {0, 80}},
    };
    // Draining takes out everything the key made, so each case starts with an empty buffer and a
    // stray extra byte shows up as a mismatch.
    for (const auto& c : cases) {
        press(c.key);
        EXPECT_EQ(drainKeys(), c.codes) << c.key;
    }
}

// What a key does as it arrives (the speech service stops speech there) runs
// once for the keys each batch of events brings, also when a reader takes the
// key at once, and never from inside itself.
TEST_F(Keys, ArrivalActionRunsOncePerArrivalAndNeverInsideItself) {
    // Static so that the lambda below can use it without a capture. It outlives the test body,
    // hence the clear before use.
    static std::vector<int> waiting;  // the bytes waiting each time it ran
    waiting.clear();
    console::onKeyArrival([] {
        waiting.push_back(console::keyCount());
        // A key that comes while it runs, as a stop pumps and asks again: it
        // runs for that key afterwards, not inside itself.
        if (waiting.size() == 1) console::translateChar('z', 0);
        // Asks for keys from inside the action while the z is still unannounced. Without a guard
        // against re-entry this call would start the action again and add a second entry to the
        // list at once.
        console::keyPressed();
    });
    // Neither press runs the action; it waits until a reader asks. Both bytes are therefore in the
    // buffer at the first run, which records 2.
    press("a");
    press("b");
    EXPECT_TRUE(console::keyPressed());  // runs: two bytes came, then for the z
    EXPECT_EQ(waiting, (std::vector<int>{2}));
    // The buffer now holds a, b and z, so this run records 3.
    EXPECT_TRUE(console::keyPressed());  // runs for the z
    EXPECT_TRUE(console::keyPressed());  // nothing new
    EXPECT_EQ(console::readKey(), 'a');  // nothing new
    press("Right");
    // Before this read b, z, 0 and 77 are waiting, four bytes. The action records 3, which shows
    // that b was taken out before it ran.
    EXPECT_EQ(console::readKey(), 'b');  // runs once b is taken: z and the arrow wait
    EXPECT_EQ(drainKeys(), (std::vector<int>{'z', 0, 77}));
    // With the action removed, the c below is read as usual and adds no entry to the list.
    console::onKeyArrival(nullptr);
    press("c");
    EXPECT_EQ(console::readKey(), 'c');
    EXPECT_EQ(waiting, (std::vector<int>{2, 3, 3}));
}

// When the buffer is full, new bytes are dropped and the old ones stay. Of the 70 characters the
// last six are lost; had they overwritten the oldest, the first byte read would be g, the seventh
// character, and not a.
TEST_F(Keys, BufferKeepsTheFirst64Bytes) {
    for (int i = 0; i < 70; ++i) console::translateChar(static_cast<uint8_t>('a' + i % 26), 0);
    EXPECT_EQ(console::keyCount(), 64);
    EXPECT_EQ(console::readKey(), 'a');
}

// A reader takes a 0 to mean that a code byte follows. Storing only the 0 in the last slot would
// make the next key look like that code, so a two-byte key goes in complete or not at all.
TEST_F(Keys, TwoByteCodesNeedTwoFreeSlots) {
    const struct {
        int waiting;
        const char* key;
        int expectedCount;
    } cases[] = {
        {62, "Up", 64},           // 62 waiting: room for both bytes
        {63, "Up", 63},           // dropped whole, never half a code
        {63, "Ctrl+Alt+A", 63},   // Alt codes too
        {63, "a", 64},            // a character still fits
        {64, "a", 64},            // full
        {62, "WheelUp", 64},      // the mouse's codes as well
        {63, "WheelDown", 63},    // a wheel turn is dropped whole
        {63, "MouseMiddle", 63},  // so is the middle button's F9
        {63, "MouseLeft", 64},    // Enter is one byte
    };
    for (const auto& c : cases) {
        // The fill count has to be exact, so whatever the previous case left is thrown away before
        // the x bytes are pushed.
        console::discardKeys();
        for (int i = 0; i < c.waiting; ++i) console::pushKey('x');
        press(c.key);
        EXPECT_EQ(console::keyCount(), c.expectedCount) << c.waiting << " " << c.key;
    }
}

// With 63 bytes waiting, the mouse code finds one free slot and is dropped, and the a then takes
// slot 64. If the leading 0 had been stored, the a would have found the buffer full and been lost.
TEST_F(Keys, AMouseCodeThatDoesNotFitLeavesThePlayersNextKeyWhole) {
    for (const char* mouse : {"WheelUp", "WheelDown", "MouseMiddle"}) {
        console::discardKeys();
        for (int i = 0; i < 63; ++i) console::pushKey('x');
        press(mouse);
        press("a");
        // Skips the 63 filler bytes so that the next read is the 64th slot, the one the mouse code
        // and the letter competed for.
        for (int i = 0; i < 63; ++i) console::readKey();
        EXPECT_EQ(console::readKey(), 'a') << mouse << ": the player's key, not half a code";
        EXPECT_EQ(console::keyCount(), 0) << mouse;
    }
}

// Gaining the focus with a button held marks one click to be ignored. The mark is used up by that
// click, so the second click gives Enter.
TEST_F(Keys, ActivatingClickIsSwallowed) {
    platform::Event focus;
    focus.type = platform::EventType::focusGained;
    focus.buttonsHeld = true;
    console::handleEvent(focus);
    press("MouseLeft");
    EXPECT_TRUE(drainKeys().empty()) << "the click that gave the focus is not a command";
    press("MouseLeft");
    EXPECT_EQ(drainKeys(), std::vector<int>{13});

    // Sets the mark again, then loses the focus before any click comes. The right click must then
    // count, giving 27.
    console::handleEvent(focus);
    platform::Event lost;
    lost.type = platform::EventType::focusLost;
    console::handleEvent(lost);
    press("MouseRight");
    EXPECT_EQ(drainKeys(), std::vector<int>{27}) << "losing the focus forgets the held click";

    // Focus gained with no button down, as when switching by keyboard, sets no mark, so the very
    // first click counts.
    focus.buttonsHeld = false;
    console::handleEvent(focus);
    press("MouseMiddle");
    EXPECT_EQ(drainKeys(), (std::vector<int>{0, 67}));
}

// A delta of 0 is neither up nor down. Code that tested only for a positive value and treated the
// rest as down would push 0 and 80 here.
TEST_F(Keys, ZeroWheelTurnProducesNothing) {
    platform::Event wheel;
    wheel.type = platform::EventType::wheel;
    wheel.delta = 0;
    console::handleEvent(wheel);
    EXPECT_EQ(console::keyCount(), 0);
}

// The exit handler set by the fixture throws, so the exception has to travel out through the event
// handling and press. FAIL is reached only if the key did not end the program.
TEST_F(Keys, CtrlBreakEndsTheProgram) {
    try {
        press("Ctrl+Break");
        FAIL() << "Ctrl+Break must end the program";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 0);
    }
}

TEST_F(Keys, AltF4ClosesTheWindow) {
    EXPECT_THROW(press("Alt+F4"), ProgramEnded);
}

// ---- Whole keys and hot keys.

std::vector<std::string>& heard() {
    // The hot-key actions are plain functions without arguments, so they report through this one
    // shared list. It keeps the order of the calls, which the tests compare as well as the words.
    static std::vector<std::string> what;
    return what;
}
void sayTime() {
    heard().push_back("time");
}
void sayDate() {
    heard().push_back("date");
}
void review() {
    heard().push_back("review");
}
// Used as the onKey callback. It writes to the same list as the hot-key actions, so a test can see
// which of the two ran first.
void keyTaken() {
    heard().push_back("taken");
}

// The middle field names modifiers required beyond those already in the key code. The Ctrl of
// Ctrl+F8 is part of its code, so 0 is enough there.
constexpr console::HotKey clockKeys[] = {{console::key::f8, 0, sayTime},
                                         {console::key::ctrlF8, 0, sayDate}};
constexpr console::HotKeys clock{clockKeys};
// Ctrl+F9 with Alt, or with Shift.
constexpr console::HotKey reviewKeys[] = {{console::key::ctrlF9, platform::modAlt, review},
                                          {console::key::ctrlF9, platform::modShift, review}};
// Linked to the clock table, so a key not found here is looked up there: Ctrl+F8 is served through
// this table although only the clock lists it.
constexpr console::HotKeys withReview{reviewKeys, &clock};

class WholeKeys : public Keys {
  protected:
    void SetUp() override {
        Keys::SetUp();
        // The list is static and would otherwise carry the calls of one test into the next.
        heard().clear();
    }
    // "97", or "0 62" for an extended key; " served" once its action has run.
    static std::string shown(const console::Key& k) {
        std::string text = (k.extended ? "0 " : "") + std::to_string(k.code);
        return k.served ? text + " served" : text;
    }
    // Presses the keys (one a line), then reads every whole key they made.
    static std::vector<std::string> readAll(const std::string& keys,
                                            const console::KeyReading& reading) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(platform::parseKeyScript(keys, entries, error)) << error;
        for (const auto& entry : entries)
            for (const auto& event : platform::eventsForEntry(entry)) console::handleEvent(event);
        // Reading starts only after the events of all lines were handled. The modifiers therefore
        // have to be stored with each key; those held at the time of reading would be the wrong
        // ones.
        std::vector<std::string> got;
        while (console::keyPressed()) got.push_back(shown(console::readWholeKey(reading)));
        return got;
    }
};

// The prefix cases show that one whole-key read covers the prefix and the key after it: Ctrl+Alt+Q
// then / gives the editor a single 47, but the reader without the option gets 0 16 and then 47.
// Ctrl+Alt with a is no prefix and reaches the editor as 0 30.
TEST_F(WholeKeys, Table) {
    const console::KeyReading plain, clockOnly{.hotKeys = &clock},
        editor{.altPrefix = true, .hotKeys = &withReview};
    const struct {
        const char* label;
        const char* keys;
        // A reference to one of the readings declared above, which therefore have to outlive the
        // table.
        const console::KeyReading& reading;
        std::vector<std::string> keysRead, actions;
    } cases[] = {
        {"a character", "a", editor, {"97"}, {}},
        {"an extended key", "Up", editor, {"0 72"}, {}},
        {"the clock's key", "F8", clockOnly, {"0 66 served"}, {"time"}},
        {"no table, no hot key", "F8", plain, {"0 66"}, {}},
        {"a key of the table below", "Ctrl+F8", editor, {"0 101 served"}, {"date"}},
        {"without Alt the key is the reader's", "Ctrl+F9", editor, {"0 102"}, {}},
        {"with Alt it is served", "Ctrl+Alt+F9", editor, {"0 102 served"}, {"review"}},
        {"so it is with Shift", "Shift+Ctrl+F9", editor, {"0 102 served"}, {"review"}},
        {"with both, once", "Shift+Ctrl+Alt+F9", editor, {"0 102 served"}, {"review"}},
        {"Shift alone is not Ctrl", "Shift+F9", editor, {"0 67"}, {}},
        // Every key goes down before the first is read.
        {"the modifiers are those the key went down with",
         "Ctrl+Alt+F9\nShift+Ctrl+F9\na",
         editor,
         {"0 102 served", "0 102 served", "97"},
         {"review", "review"}},
        {"and a key read later keeps its own",
         "Ctrl+F9\nCtrl+Alt+a",
         editor,
         {"0 102", "0 30"},
         {}},
        {"a hot key is run once a press",
         "F8\nF8",
         editor,
         {"0 66 served", "0 66 served"},
         {"time", "time"}},
        {"the prefix is dropped", "Ctrl+Alt+Q\n/", editor, {"47"}, {}},
        {"the prefix is a key to a reader without it",
         "Ctrl+Alt+Q\n/",
         clockOnly,
         {"0 16", "47"},
         {}},
        {"after the prefix a whole extended key",
         "Ctrl+Alt+W\nF8\na",
         editor,
         {"0 66 served", "97"},
         {"time"}},
        {"after the prefix a whole key", "Ctrl+Alt+E\nRight\na", editor, {"0 77", "97"}, {}},
    };
    for (const auto& c : cases) {
        heard().clear();
        EXPECT_EQ(readAll(c.keys, c.reading), c.keysRead) << c.label;
        EXPECT_EQ(heard(), c.actions) << c.label;
    }
}

// Five presses give four "taken" entries, since the dropped prefix and the / after it count as one
// key. F8 adds its "taken" first and "time" after it.
TEST_F(WholeKeys, OnKeyRunsOnceAKeyBeforeItsHotKey) {
    const console::KeyReading reading{.altPrefix = true, .hotKeys = &clock, .onKey = keyTaken};
    EXPECT_EQ(readAll("a\nUp\nCtrl+Alt+Q\n/\nF8", reading),
              (std::vector<std::string>{"97", "0 72", "47", "0 66 served"}));
    EXPECT_EQ(heard(), (std::vector<std::string>{"taken", "taken", "taken", "taken", "time"}));
}

TEST_F(WholeKeys, TheTranscriptHasALineAKey) {
    std::string path = base + "/keys.txt";
    ASSERT_TRUE(platform::transcriptOpen(path));
    readAll("F8\nUp\nz", {.hotKeys = &clock});
    platform::transcriptClose();
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Each line starts with a time that differs from run to run, so the text before the first
    // space is cut off. The space itself stays, which is why the expected lines begin with one.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ')));
    EXPECT_EQ(lines, (std::vector<std::string>{" key 0 66", " key 0 72", " key 122"}));
}

// Braille keyboard: dots 1-6 on F D S J K L, space is bit 64.
class Braille : public Keys {
  protected:
    // Presses all the keys of a chord, then releases them in the same order.
    static void chord(const std::string& keys) {
        // All keys go down before the first is released, so they form one chord. The dot keys are
        // passed as capital letters, whose character value serves as the key code.
        for (char k : keys)
            keyDown(k == ' ' ? static_cast<uint16_t>(platform::keySpace)
                             : static_cast<uint16_t>(k));
        for (char k : keys)
            keyUp(k == ' ' ? static_cast<uint16_t>(platform::keySpace) : static_cast<uint16_t>(k));
    }
    static std::string typed() {
        std::string s;
        for (int b : drainKeys()) s += static_cast<char>(b);
        return s;
    }
};

// The letters of a chord stand for dots, so FDJK is dots 1-2-4-5, a g. Space turns the letter into
// its control character: dots 1-3-4-5 are n, the 14th letter, hence 0x0e. In mode 2, SJKL is the
// number sign, after which a and b read as 1 and 2, and JL is the capital sign.
TEST_F(Braille, ChordTable) {
    const struct {
        int mode;
        std::vector<std::string> chords;
        std::string expected;
        const char* label;
    } cases[] = {
        {1, {"FD"}, "b", "dots 1-2"},
        {1, {"FDJK"}, "g", "dots 1-2-4-5"},
        {1, {"F", "FS", "FJ"}, "akc", "three letters"},
        {1, {" "}, " ", "space alone"},
        {1, {" F"}, "\x01", "space with dot 1 is a control character"},
        {1, {" FSJK"}, "\x0e", "space with dots 1-3-4-5"},
        {1, {"G"}, " ", "a letter that is not a dot key types a space"},
        {1, {"JKL", "F"}, "_a", "dots 4-5-6 are an underscore"},
        {1, {"JL", "F"}, "{a", "no capital sign in mode 1"},
        {1, {"S"}, "'", "dot 3 stays an apostrophe in mode 1"},
        {2, {"SJKL", "F", "FD"}, "12", "number sign then a and b"},
        {2, {"SJKL", "F", "K", "F"}, "1~a", "dot 5 ends the numbers"},
        {2, {"SJKL", "FD", "S"}, "2.", "dot 3 is a full stop and keeps the number mode"},
        {2, {"JL", "F"}, "A", "capital sign then a"},
        {2, {"JL", "F", "F"}, "Aa", "one capital sign is for one letter"},
        {2, {"JL", "JL", "F", "FD", " ", "F"}, "AB a", "two capital signs lock until a space"},
        {2, {"S"}, ".", "dot 3 is a full stop"},
        {2, {"FKL"}, "@", "dots 1-5-6 are the at sign"},
        {2, {"JL", "SJ"}, "\xed", "accented letters are not capitalised"},
    };
    for (const auto& c : cases) {
        // Signs last beyond a chord, and some cases end with the number mode on. Without the reset
        // the next case would type digits for its letters.
        console::resetKeyboard();
        console::setBrailleKeyMode(c.mode);
        for (const auto& keys : c.chords) chord(keys);
        EXPECT_EQ(typed(), c.expected) << c.label;
    }
}

// The chord is judged by every dot pressed since it began, not by those still down at the end. D
// alone is held at the last release, yet the result is b, dots 1-2.
TEST_F(Braille, ChordCompletesWhenTheLastKeyIsReleased) {
    console::setBrailleKeyMode(1);
    keyDown('F');
    keyDown('D');
    keyUp('F');
    EXPECT_EQ(console::keyCount(), 0) << "D is still held";
    keyUp('D');
    EXPECT_EQ(typed(), "b");
}

// In a braille mode the letter keys and space act as dots, so their characters must be dropped or
// each key would type twice. Digits and punctuation still come through as characters.
TEST_F(Braille, LettersAndSpaceTypeNothingButDigitsDo) {
    console::setBrailleKeyMode(1);
    press("5");
    press(",");
    EXPECT_EQ(typed(), "5,");
    console::translateChar('x', 0);
    console::translateChar(' ', 0);
    EXPECT_EQ(console::keyCount(), 0);
}

// A pending sign must not reach past other input. The capital sign followed by 5 leaves a small a,
// and the number sign followed by a release of F with Ctrl gives a, not 1.
TEST_F(Braille, CtrlOrANonLetterReleaseClearsTheSigns) {
    console::setBrailleKeyMode(2);
    chord("JL");  // capital sign
    press("5");   // releasing a digit key clears it
    chord("F");
    EXPECT_EQ(typed(), "5a");
    chord("SJKL");  // number sign
    keyUp('F', platform::modCtrl);
    chord("F");
    EXPECT_EQ(typed(), "a");
}

TEST_F(Braille, ModeSwitching) {
    // Desktops keep Ctrl+Alt with an F key for their text consoles, so the
    // switches answer Shift+Ctrl as well; a switch leaves no key to read.
    const struct {
        int start;
        const char* key;
        int expected;
        std::vector<int> codes;
    } cases[] = {
        {0, "Ctrl+Alt+F11", 1, {}},   {1, "Ctrl+Alt+F11", 2, {}},
        {2, "Ctrl+Alt+F11", 1, {}},   {2, "Ctrl+Alt+F12", 0, {}},
        {0, "Ctrl+Alt+F12", 0, {}},   {0, "Shift+Ctrl+F11", 1, {}},
        {1, "Shift+Ctrl+F11", 2, {}}, {2, "Shift+Ctrl+F11", 1, {}},
        {2, "Shift+Ctrl+F12", 0, {}}, {1, "Shift+Ctrl+Alt+F12", 0, {}},
        {1, "Ctrl+F12", 1, {0, 105}}, {1, "Shift+F11", 1, {0, 69}},
        {0, "Ctrl+F11", 0, {0, 104}},
    };
    for (const auto& c : cases) {
        // The starting mode is set directly, and the buffer is then emptied so that only bytes
        // from the key under test are compared.
        console::setBrailleKeyMode(c.start);
        console::discardKeys();
        press(c.key);
        EXPECT_EQ(console::brailleKeyMode(), c.expected) << c.start << " " << c.key;
        EXPECT_EQ(drainKeys(), c.codes) << c.key;
    }
    // A mode outside 0 to 2 falls back to 1 and does not switch braille off.
    console::setBrailleKeyMode(3);
    EXPECT_EQ(console::brailleKeyMode(), 1);
}

TEST_F(Braille, ModeFromTheSettings) {
    const struct {
        const char* modo;
        int expected;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 1}, {"0", 0}, {"", 0}, {"A", 1}};
    for (const auto& c : cases) {
        // The fixture has already opened a window, and the mode is taken from the settings on
        // opening. Reset, write, open is the order that lets each value take effect.
        console::resetConsole();
        settings(std::string("[BRAILLE]\nMODO=") + c.modo + "\n");
        console::openConsoleWindow();
        EXPECT_EQ(console::brailleKeyMode(), c.expected) << c.modo;
    }
}

// Asking whether a key waits opens nothing; reading one opens the window,
// whose events bring the keys.
TEST_F(ConsoleTest, KeyPressedIsAQuestionAndReadKeyOpensTheWindow) {
    // Injects just the second event of the key press, which is enough to bring the q. It waits
    // with the platform, as no window is open yet.
    platform::headless::injectEvent(platform::keyPressEvents('Q', 0, 'q')[1]);
    EXPECT_TRUE(console::keyPressed());
    EXPECT_FALSE(console::consoleIsOpen());
    EXPECT_EQ(console::readKey(), 'q');
    EXPECT_TRUE(console::consoleIsOpen());
}

class LineInput : public Keys {};

// The line comes back with 13 and 10 at its end, and both count in the length, so "ab" gives 4.
// For a cursor key the leading 0 is ignored and the code byte 72 is taken as the letter H.
TEST_F(LineInput, ReadLineTable) {
    const struct {
        std::vector<std::string> keys;
        std::string line;
        std::string screen;
        const char* label;
    } cases[] = {
        {{"a", "b", "Enter"}, "ab", "ab", "plain"},
        {{"Backspace", "x", "Enter"}, "x", "x", "backspace first changes nothing"},
        {{"a", "b", "Backspace", "c", "Enter"}, "ac", "ac", "backspace deletes"},
        {{"a", "Esc", "Tab", "b", "Enter"}, "ab", "ab", "escape and tab are ignored"},
        {{"a", "Up", "Enter"}, "aH", "aH", "the code byte of a cursor key is taken as a character"},
        {{"Enter"}, "", "", "empty line"},
    };
    for (const auto& c : cases) {
        // Each case expects its echo on row 1 and the cursor on row 2, so it needs a fresh screen.
        console::resetConsole();
        console::openConsoleWindow();
        for (const auto& k : c.keys) press(k);
        uint8_t buffer[128];
        int n = console::readLine(buffer, 128);
        // Stops here on a short result, because n - 2 is used below as a size and as an index.
        ASSERT_GE(n, 2) << c.label;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(n - 2)), c.line)
            << c.label;
        EXPECT_EQ(buffer[n - 2], 13);
        EXPECT_EQ(buffer[n - 1], 10);
        EXPECT_EQ(trimmedRow(1), c.screen) << c.label;
        EXPECT_EQ(console::whereY(), 2) << c.label;
        EXPECT_EQ(console::whereX(), 1) << c.label;
    }
}

// Two of the 128 bytes are kept for the 13 and 10, which leaves 126 for text. Of the 130 letters
// the last four are refused, but Enter is still accepted. On an 80-column screen the echo fills
// row 1 and 46 columns of row 2.
TEST_F(LineInput, At126CharactersFurtherLettersAreNotTaken) {
    std::vector<platform::ScriptEntry> script;
    std::string error;
    ASSERT_TRUE(
        platform::parseKeyScript("text " + std::string(130, 'k') + "\nEnter\n", script, error));
    // The script supplies keys while readLine runs. Pressing all 130 beforehand would overflow the
    // 64-byte key buffer and lose the Enter.
    platform::headless::setScript(script);
    uint8_t buffer[128];
    int n = console::readLine(buffer, 128);
    EXPECT_EQ(n, 128);
    EXPECT_EQ(trimmedRow(1), std::string(80, 'k'));
    EXPECT_EQ(trimmedRow(2), std::string(46, 'k')) << "126 characters echoed, no more";
}

}  // namespace

namespace {

class ModeSignals : public Keys {};

// The times are exact offsets from the start, with nothing in the test waiting between the calls.
// Each mode change therefore lasts as long as its own tones, and the next one begins 200 ms after
// the last tone started.
TEST_F(ModeSignals, EachModeChangeSoundsItsTones) {
    std::string path = base + "/tones.txt";
    ASSERT_TRUE(platform::transcriptOpen(path));
    uint64_t start = platform::nowMs();
    console::setBrailleKeyMode(1);
    console::setBrailleKeyMode(2);
    console::setBrailleKeyMode(0);
    console::setBrailleKeyMode(0);  // already off: silent
    // Closed before the file is read back, so that the lines are complete.
    platform::transcriptClose();
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto at = [&](uint64_t ms, const char* hz) {
        return std::to_string(start + ms) + " tone " + hz;
    };
    const std::vector<std::string> expected = {at(0, "800"), at(200, "1600"), at(400, "800"),
                                               at(600, "400"), at(800, "100")};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(platform::headless::loopPlaying()) << "every tone is stopped after its 200 ms";
}

// Needs no console, so it runs without the fixture. The image is a 44-byte WAV header followed by
// 11024 samples of one byte each.
TEST(Tone, SquareWaveImage) {
    std::vector<uint8_t> image = console::toneImage(1000);
    // 11 samples a period: 5 low, 6 high; periods start at k * 11025 / 1000.
    ASSERT_EQ(image.size(), 44u + 11024u);
    // WAV sizes are stored with the lowest byte first. The field at 40 is the length of the
    // samples; the one at 4 is the whole file less its first 8 bytes, 11024 + 44 - 8.
    auto le32 = [&](size_t at) {
        return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24;
    };
    EXPECT_EQ(le32(40), 11024);
    EXPECT_EQ(le32(4), 11024 + 36);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    // 18 either side of the zero line: the clips' speech level.
    const uint8_t firstPeriod[11] = {110, 110, 110, 110, 110, 146, 146, 146, 146, 146, 146};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(image[44 + i], firstPeriod[i]) << i;
    // Each period start is computed from its number, so rounding does not add up: 5 * 11025 / 1000
    // is 55.125, cut to 55.
    EXPECT_EQ(image[44 + 11025 * 5 / 1000], 110) << "the sixth period starts at sample 55";
    // Samples are unsigned bytes, so silence is 128, the middle of the range, and not 0.
    EXPECT_EQ(image.back(), 128) << "the sample before the end is silence";
}

}  // namespace
