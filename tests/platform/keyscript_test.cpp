/*
 * Feeds short key scripts to the parser and compares the entries or the error text with what each
 * script should give. One table pairs a script with the single entry it yields, another pairs a
 * bad script with its exact message. The other tests cover typed text, mixed bytes and a file that
 * cannot be opened. Each call gets a fresh entry list and error string, so no result carries over.
 */
#include <gtest/gtest.h>

#include "platform/keyscript.h"

namespace {

using platform::ScriptEntry;

// A typed value of -1 means the entry yields no character; a delay of -1 means no wait line came
// before it.
struct Expected {
    ScriptEntry::Kind kind;
    uint16_t key;
    uint8_t mods;
    int typed;
    int delay;
};

TEST(KeyScript, EntryTable) {
    using K = ScriptEntry::Kind;
    // A letter's key is its capital in either case: 's' gives key 'S' without modifiers, 'S' adds
    // Shift. In Ctrl++ the first plus joins and the second is the key.
    const struct {
        const char* line;
        Expected e;
    } cases[] = {
        {"5", {K::key, '5', 0, '5', -1}},
        {"s", {K::key, 'S', 0, 's', -1}},
        {"S", {K::key, 'S', platform::modShift, 'S', -1}},
        {"$", {K::key, '$', 0, '$', -1}},
        {"#x", {K::key, platform::keyNone, 0, -1, -1}},  // comment line: no entry
        {"\xc3\xa7", {K::key, platform::keyOther, 0, 0xE7, -1}},
        {"Enter", {K::key, platform::keyEnter, 0, -1, -1}},
        {"esc", {K::key, platform::keyEscape, 0, -1, -1}},
        {"Space", {K::key, platform::keySpace, 0, ' ', -1}},
        {"Ctrl+F5", {K::key, platform::keyF1 + 4, platform::modCtrl, -1, -1}},
        {"Ctrl+Alt+F9",
         {K::key, platform::keyF1 + 8, platform::modCtrl | platform::modAlt, -1, -1}},
        {"Shift+Down", {K::key, platform::keyDown, platform::modShift, -1, -1}},
        {"Ctrl++", {K::key, '+', platform::modCtrl, '+', -1}},
        {"PgDn  # next page", {K::key, platform::keyPageDown, 0, -1, -1}},
        {"wait 250\nUp", {K::key, platform::keyUp, 0, -1, 250}},
        {"MouseLeft", {K::mouse, platform::keyNone, 0, -1, -1}},
        {"WheelUp", {K::wheel, platform::keyNone, 0, -1, -1}},
        {"screen", {K::screen, platform::keyNone, 0, -1, -1}},
        {"Break", {K::key, platform::keyBreak, 0, -1, -1}},
        {"F12", {K::key, platform::keyF12, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(c.line, entries, error)) << c.line << ": " << error;
        // This pair marks a script that must yield nothing. The kind is tested too, because the
        // mouse, wheel and screen rows also carry keyNone yet do yield an entry.
        if (c.e.key == platform::keyNone && c.e.kind == K::key) {
            EXPECT_TRUE(entries.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].kind, c.e.kind) << c.line;
        EXPECT_EQ(entries[0].key, c.e.key) << c.line;
        EXPECT_EQ(entries[0].mods, c.e.mods) << c.line;
        EXPECT_EQ(entries[0].typed, c.e.typed) << c.line;
        EXPECT_EQ(entries[0].delayMs, c.e.delay) << c.line;
    }
}

TEST(KeyScript, TextTypesEveryCharacterAndTheWaitGoesToTheFirst) {
    std::vector<ScriptEntry> entries;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript("wait 40\ntext a b#\xc3\xa3\n", entries, error)) << error;
    ASSERT_EQ(entries.size(), 5u);
    // In typed text # is a character, not a comment, and the UTF-8 bytes c3 a3 make one code
    // point, so six bytes give five entries.
    const int typed[] = {'a', ' ', 'b', '#', 0xE3};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].typed, typed[i]);
    EXPECT_EQ(entries[0].delayMs, 40);
    EXPECT_EQ(entries[1].delayMs, -1);
}

TEST(KeyScript, ErrorsNameTheLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"Up\nFoo\n", "line 2: unknown key 'Foo'"},
        {"wait\n", "line 1: unknown key 'wait'"},
        {"# c\nwait x\n", "line 2: wait needs a number of milliseconds, not 'x'"},
        {"wait -5\n", "line 1: wait needs a number of milliseconds, not '-5'"},
        {"Ctrl+\n", "line 1: unknown key 'Ctrl+'"},
        {"F13\n", "line 1: unknown key 'F13'"},
        {"\x01\n", "line 1: not a key character '\x01'"},
        {"text \xe2\x82\xac\xf0\x9f\x98\x80\n",
         "line 1: not a key character '\xe2\x82\xac\xf0\x9f\x98\x80'"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptEntry> entries;
        std::string error;
        EXPECT_FALSE(platform::parseKeyScript(c.script, entries, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(KeyScript, BinaryGarbageFailsCleanly) {
    std::string garbage;
    // 7919 is odd, so every 256 steps pass through each byte value once, in the same order on each
    // run.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
    std::vector<ScriptEntry> entries;
    std::string error;
    EXPECT_FALSE(platform::parseKeyScript(garbage, entries, error));
    EXPECT_EQ(error.rfind("line ", 0), 0u);
}

TEST(KeyScript, MissingFileIsReported) {
    std::vector<ScriptEntry> entries;
    std::string error;
    EXPECT_FALSE(platform::loadKeyScript("/nonexistent/keys", entries, error));
    EXPECT_EQ(error, "cannot open /nonexistent/keys");
}

}  // namespace
