// Which text typed with Alt held reaches the console: AltGr's symbols, in each
// way a desktop reports AltGr, and nothing for Alt alone.
#include <gtest/gtest.h>

#include "platform/keyevents.h"

namespace {

// A right Alt held alone is judged by the text it yields: the key's own character, in either case,
// means plain Alt, and a different one means AltGr. So 'q' giving '/' types, while 'a' giving 'A'
// does not.
TEST(AltText, AltAloneTypesNothingAndAltGrTypes) {
    using platform::TypingModifiers;
    // Left Alt blocks even differing text unless Ctrl is held with it. A keyCharacter of -1
    // matches no text, so the right Alt row with it types.
    const struct {
        const char* label;
        TypingModifiers held;
        int keyCharacter;
        uint32_t typed;
        bool types;
    } cases[] = {
        {"no modifier", {}, '5', '5', true},
        {"left Alt and a digit", {.leftAlt = true}, '5', '5', false},
        {"left Alt and a letter", {.leftAlt = true}, 'z', 'z', false},
        {"left Alt, whatever the text", {.leftAlt = true}, 'q', '/', false},
        {"right Alt as plain Alt", {.rightAlt = true}, '5', '5', false},
        {"right Alt as plain Alt, with Shift", {.rightAlt = true}, 'a', 'A', false},
        {"AltGr on the right Alt key: Q is /", {.rightAlt = true}, 'q', '/', true},
        {"AltGr on the right Alt key: E is a degree sign", {.rightAlt = true}, 'e', 0xB0, true},
        {"right Alt, text of no known key", {.rightAlt = true}, -1, 'x', true},
        {"AltGr as the mode key", {.altGr = true}, 'q', '/', true},
        {"AltGr as Ctrl+Alt", {.ctrl = true, .leftAlt = true}, 'q', '/', true},
        {"both Alt keys", {.leftAlt = true, .rightAlt = true}, 'q', '/', false},
    };
    // The label tells which row failed, as EXPECT_EQ lets the loop go on.
    for (const auto& c : cases)
        EXPECT_EQ(platform::typesText(c.held, c.keyCharacter, c.typed), c.types) << c.label;
}

}  // namespace
