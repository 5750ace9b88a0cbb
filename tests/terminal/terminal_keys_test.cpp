// What a terminal sends for a key, decoded and run through the console's key
// translation, must give the key codes the window gives for the same key (the
// key script's events are the window's).
#include <string>
#include <vector>

#include "platform/terminal/terminal_keys.h"
#include "tests/console/console_fixture.h"

namespace {

using platform::terminal::decodeKeys;
using platform::terminal::feedKeys;
using platform::terminal::KeyDecoder;

class TerminalKeys : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        console::openConsoleWindow();
        drainKeys();
    }

    // The key codes the bytes give, fed in the pieces given, with the wait
    // for a lone Esc over at the end.
    static std::vector<int> codesOf(KeyDecoder& decoder, const std::vector<std::string>& pieces) {
        std::vector<platform::Event> events;
        for (const std::string& piece : pieces) {
            feedKeys(decoder, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
            decodeKeys(decoder, events, false);
        }
        decodeKeys(decoder, events, true);
        for (const platform::Event& e : events) console::handleEvent(e);
        return drainKeys();
    }
    static std::vector<int> codesOf(const std::string& bytes) {
        KeyDecoder decoder;
        return codesOf(decoder, {bytes});
    }
    // The codes of the same key typed in the window.
    static std::vector<int> windowCodes(const std::string& scriptKey) {
        press(scriptKey);
        return drainKeys();
    }
};

struct KeyCase {
    const char* bytes;      // what an xterm, the Linux console or rxvt sends
    const char* scriptKey;  // the key in the key script's words
    std::vector<int> codes;
};

TEST_F(TerminalKeys, GiveTheWindowsCodes) {
    const KeyCase cases[] = {
        // Characters, in UTF-8.
        {"a", "a", {97}},
        {"Z", "Z", {90}},
        {"5", "5", {53}},
        {" ", "Space", {32}},
        {"\xc3\xa7", "\xc3\xa7", {231}},          // ç
        {"\xc3\x89", "\xc3\x89", {201}},          // É
        {"\xe2\x82\xac", "\xe2\x82\xac", {128}},  // € is 128 in cp1252
        // Keys that are bytes of their own, Ctrl+letter among them.
        {"\r", "Enter", {13}},
        {"\n", "Ctrl+Enter", {10}},
        {"\t", "Tab", {9}},
        {"\x7f", "Backspace", {8}},
        {"\x08", "Ctrl+Backspace", {127}},
        {"\x03", "Ctrl+c", {3}},
        {"\x0c", "Ctrl+l", {12}},
        {"\x1a", "Ctrl+z", {26}},
        {"\x1c", "Ctrl+\\", {28}},
        {"\x1b", "Esc", {27}},
        // Cursor and editing keys: normal and application cursor mode,
        // xterm's modifier parameter, the Linux console's and rxvt's forms.
        {"\x1b[A", "Up", {0, 72}},
        {"\x1bOB", "Down", {0, 80}},
        {"\x1b[1;5A", "Ctrl+Up", {0, 113}},
        {"\x1b[1;5D", "Ctrl+Left", {0, 115}},
        {"\x1bOc", "Ctrl+Right", {0, 116}},
        {"\x1b[1;3D", "Alt+Left", {0, 75}},
        {"\x1b[H", "Home", {0, 71}},
        {"\x1b[1~", "Home", {0, 71}},
        {"\x1b[1;5H", "Ctrl+Home", {0, 119}},
        {"\x1bOF", "End", {0, 79}},
        {"\x1b[4~", "End", {0, 79}},
        {"\x1b[1;5F", "Ctrl+End", {0, 117}},
        {"\x1b[5~", "PgUp", {0, 73}},
        {"\x1b[5;5~", "Ctrl+PgUp", {0, 132}},
        {"\x1b[6^", "Ctrl+PgDn", {0, 118}},
        {"\x1b[2~", "Insert", {0, 82}},
        {"\x1b[2;2~", "Shift+Insert", {0, 254}},
        {"\x1b[2;5~", "Ctrl+Insert", {0, 255}},
        {"\x1b[3~", "Delete", {0, 83}},
        {"\x1b[Z", "Shift+Tab", {9}},
        {"\x1bOM", "Enter", {13}},
        // Function keys.
        {"\x1bOP", "F1", {0, 59}},
        {"\x1b[[A", "F1", {0, 59}},
        {"\x1b[1;5P", "Ctrl+F1", {0, 94}},
        {"\x1bOS", "F4", {0, 62}},
        {"\x1b[15~", "F5", {0, 63}},
        {"\x1b[[E", "F5", {0, 63}},
        {"\x1b[15;5~", "Ctrl+F5", {0, 98}},
        {"\x1b[17~", "F6", {0, 64}},
        {"\x1b[19;5~", "Ctrl+F8", {0, 101}},
        {"\x1b[21~", "F10", {0, 68}},
        {"\x1b[23~", "F11", {0, 69}},
        {"\x1b[24~", "F12", {0, 70}},
        // Alt is an Esc before the key: with Ctrl it gives the Alt codes,
        // alone it is a system key that reaches no reader, as in the window.
        {"\x1b\x01", "Ctrl+Alt+a", {0, 30}},
        {"\x1b\x11", "Ctrl+Alt+q", {0, 16}},
        {"\x1b"
         "a",
         "Alt+a",
         {}},
        {"\x1b\xc3\xa7", "Alt+\xc3\xa7", {}},
        // Reports never asked for are dropped, not typed.
        {"\x1b[<0;10;5M", nullptr, {}},
        {"\x1b[I", nullptr, {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(codesOf(c.bytes), c.codes) << "bytes of " << (c.scriptKey ? c.scriptKey : "?");
        if (c.scriptKey) {
            EXPECT_EQ(windowCodes(c.scriptKey), c.codes) << "window: " << c.scriptKey;
        }
    }
}

TEST_F(TerminalKeys, KeysInOneReadAndSequencesSplitAcrossReads) {
    struct SplitCase {
        const char* what;
        std::vector<std::string> pieces;
        std::vector<int> codes;
    };
    const SplitCase cases[] = {
        {"two keys in one read", {"\x1b[Aq"}, {0, 72, 113}},
        {"Esc, then Up, in one read", {"\x1b\x1b[A"}, {27, 0, 72}},
        {"a sequence split after its Esc", {"\x1b", "[1;5", "A"}, {0, 113}},
        {"UTF-8 split between its bytes", {"\xc3", "\xa7"}, {231}},
        {"a cut sequence then a key", {"x\x1b[1;"}, {120}},
        {"a stray continuation byte",
         {"\xa7"
          "b"},
         {98}},
    };
    for (const SplitCase& c : cases) {
        KeyDecoder decoder;
        EXPECT_EQ(codesOf(decoder, c.pieces), c.codes) << c.what;
        EXPECT_FALSE(platform::terminal::keysHeld(decoder)) << c.what;
    }
}

TEST_F(TerminalKeys, LoneEscWaitsForWhatMayFollow) {
    KeyDecoder decoder;
    std::vector<platform::Event> events;
    feedKeys(decoder, reinterpret_cast<const uint8_t*>("\x1b"), 1);
    decodeKeys(decoder, events, false);
    EXPECT_TRUE(events.empty()) << "an Esc may begin a sequence";
    EXPECT_TRUE(platform::terminal::keysHeld(decoder));
    decodeKeys(decoder, events, true);
    for (const platform::Event& e : events) console::handleEvent(e);
    EXPECT_EQ(drainKeys(), std::vector<int>{27});
}

TEST_F(TerminalKeys, FollowTheTerminalsEraseByteAndCharacterSet) {
    struct SettingCase {
        const char* what;
        bool utf8;
        uint8_t erase;
        const char* bytes;
        std::vector<int> codes;
    };
    const SettingCase cases[] = {
        {"erase ^H: BS is Backspace", true, 8, "\x08", {8}},
        {"erase ^H: DEL is Ctrl+Backspace", true, 8, "\x7f", {127}},
        {"Latin-1: one byte a letter", false, 127, "\xe7\xc9", {231, 201}},
        {"Latin-1: its controls type nothing",
         false,
         127,
         "\x85"
         "a",
         {97}},
    };
    for (const SettingCase& c : cases) {
        KeyDecoder decoder;
        decoder.utf8 = c.utf8;
        decoder.erase = c.erase;
        EXPECT_EQ(codesOf(decoder, {c.bytes}), c.codes) << c.what;
    }
}

}  // namespace
