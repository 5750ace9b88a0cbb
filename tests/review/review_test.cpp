/*
 * Types scripted keys into the screen review and compares the speech, clicks and beeps that come
 * out with an expected transcript. The fixture paints one known screen, and the column numbers in
 * the cases depend on its exact text and spacing. Most tests go through review(), which places the
 * cursor, queues the keys, runs the review until Escape and returns the sounds joined into one
 * string. Others look at a different outlet: the clipboard, the texts handed to a speech engine,
 * the large-print drawing or the key that ends the line editor. The remembered search text
 * outlives a single review, so it is reset around each test.
 */
#include "speech/review.h"
#include "console/keycodes.h"
#include "console/output.h"
#include "speech/lineedit.h"
#include "tests/speech/speech_fixture.h"

namespace {

// A screen with something on it for the review to read; each run types a key
// script into screenReview and keeps what a blind user hears.
class Review : public SpeechTest {
  protected:
    // Paints the screen that the cases count columns on. Row 6, for instance, holds "Nome: " in
    // columns 1 to 6, "Maria Silva" in 7 to 17, "Idade" in 19 to 23 and "|" in 24, so changing one
    // blank shifts several expected positions.
    void SetUp() override {
        SpeechTest::SetUp();
        // Gives Backspace a recording of its own, which the search case hears as "clip _DEL"
        // before the removed letter.
        writeFile(letters + "/_DEL.wav", testWav(200));
        speech::resetScreenReview();
        start();
        put(1, 3, "Nome:  Maria");
        put(1, 4, "------ RJ XYZ Rio");
        put(1, 6, "Nome: ");
        // Only "Maria Silva" gets the other background. The attribute is put back before " Idade|
        // 30", otherwise the colour would not end the field at column 17.
        uint8_t attr = console::textAttr();
        console::setTextBackground(1);
        console::write("Maria Silva");
        console::setTextAttr(attr);
        console::write(" Idade| 30");
        put(10, 10, "uma casa e outra casa");
        // Fills the last column, where a reading that stops one cell early would miss the letter
        // and where a move to the right must be clamped.
        put(80, 12, "Z");
        put(1, 25, "fim");
    }

    // Forgets the search before the base class shuts down, so a later test does not start with
    // this one's text.
    void TearDown() override {
        speech::resetScreenReview();
        SpeechTest::TearDown();
    }

    // Takes the column first, while the spoken positions give the row first: put(80, 12, ...) is
    // heard as "12 80".
    static void put(int column, int row, const std::string& text) {
        console::gotoXY(column, row);
        console::write(text);
    }

    // Returns void because ASSERT_TRUE needs that. A script that does not parse fails the test but
    // leaves only this function, and the caller goes on without the new keys.
    static void script(const std::string& keys) {
        std::vector<platform::ScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(platform::parseKeyScript(keys, entries, error)) << error;
        platform::headless::setScript(entries);
    }

    // Reviews from (column, row) with the keys given (ending with Escape).
    std::string review(int column, int row, const std::string& keys) {
        // The cursor is placed before the review starts, since that is where it begins reading,
        // and the transcript is cleared last so that nothing from the setup is counted.
        console::gotoXY(column, row);
        script(keys);
        clearTranscript();
        speech::screenReview();
        EXPECT_EQ(console::whereX(), column) << "the console cursor goes back";
        EXPECT_EQ(console::whereY(), row);
        std::string out;
        // Keeps these kinds of event in the order they happened, so a case checks the sequence as
        // well as the sounds. Other kinds are left out of the comparison.
        for (const auto& e : eventsOf({"char", "clip", "click", "beep", "say", "spell"}))
            out += (out.empty() ? "" : "; ") + e;
        return out;
    }
};

// One run: the starting cell, the keys, and the joined transcript. The first beep of a transcript
// is the review opening and the last two are it closing, so "Esc" alone gives three.
struct ReviewCase {
    const char* label;
    int column, row;
    const char* keys;
    const char* heard;
};

// Silent moves are checked with Ctrl+K, which speaks row and column. Starting on column 80 of row
// 12, the first Right reads Z (90) and the second reads a blank (32) at column 81, then beeps as
// the cursor is clamped, and Ctrl+K says "12 80". In the FT case, the 13 clicks between "Z" and
// "fim" are the end of row 12 and the twelve empty rows 13 to 24.
TEST_F(Review, KeysAndWhatTheyRead) {
    const ReviewCase cases[] = {
        {"Escape at once", 5, 7, "Esc", "beep; beep; beep"},
        // Moving by character; the column past the row counts as a blank.
        {"Right at 80 then at 81", 80, 12, "Right\nRight\nCtrl+K\nEsc",
         "beep; char 90; char 32; beep; say 12 80; beep; beep"},
        {"Left at column 1 beeps, the clamp beeps again", 1, 3, "Left\nCtrl+L\nEsc",
         "beep; beep; beep; say 3 1; beep; beep"},
        {"Backspace reads the character on the left", 3, 3, "Backspace\nEsc",
         "beep; char 111; beep; beep"},
        {"Home is silent", 9, 3, "Home\nRight\nEsc", "beep; char 78; beep; beep"},
        {"End goes after the last character", 1, 4, "End\nCtrl+K\nEsc",
         "beep; say 4 18; beep; beep"},
        // Lines.
        {"Space reads token by token", 1, 3, "Space\nEsc",
         "beep; say Nome; say :; char 58; say Maria; click; beep; beep"},
        {"a character in the last column is read", 1, 12, "Space\nEsc",
         "beep; say Z; click; beep; beep"},
        {"Up at row 1 beeps", 4, 1, "Up\nCtrl+K\nEsc", "beep; beep; say 1 1; beep; beep"},
        {"Down at the last row clicks, then beeps", 4, 25, "Down\nCtrl+K\nEsc",
         "beep; click; beep; say 25 1; beep; beep"},
        {"Down reads the next row", 1, 2, "Down\nEsc",
         "beep; click; say Nome; say :; char 58; say Maria; click; beep; beep"},
        {"Enter goes to the next row silently", 5, 2, "Enter\nCtrl+K\nEsc",
         "beep; click; say 3 1; beep; beep"},
        {"Page Down reads the last row", 5, 5, "PgDn\nEsc", "beep; say fim; click; beep; beep"},
        {"Ctrl+Page Down finds the last letter", 5, 5, "Ctrl+PgDn\nCtrl+K\nEsc",
         "beep; say fim; click; say 25 3; beep; beep"},
        {"Ctrl+Page Up finds the first letter", 5, 5, "Ctrl+PgUp\nCtrl+K\nEsc",
         "beep; say Nome; say :; char 58; say Maria; click; say 3 1; beep; beep"},
        // Tokens.
        {"six dashes are three, and F1 passes all six", 1, 4, "F1\nCtrl+K\nEsc",
         "beep; say ---; char 45; char 45; char 45; say 4 7; beep; beep"},
        {"consonant-only tokens are spelled", 8, 4, "F1\nF1\nF1\nEsc",
         "beep; spell RJ; char 82; char 74; spell XYZ; char 88; char 89; char 90; say Rio; "
         "beep; beep"},
        {"F1 after the last token clicks and goes to the row's end", 15, 4, "F1\nF1\nCtrl+K\nEsc",
         "beep; say Rio; click; say 4 18; beep; beep"},
        // Fields: "Maria Silva" has a colour of its own; "|" separates.
        {"TC reads the field only", 9, 6, "t\nc\nEsc",
         "beep; say Maria; say Silva; click; beep; beep"},
        {"LC is TC", 9, 6, "L\nC\nEsc", "beep; say Maria; say Silva; click; beep; beep"},
        {"Ctrl+F1 is TC", 16, 6, "Ctrl+F1\nEsc", "beep; say Maria; say Silva; click; beep; beep"},
        {"FC from the cursor", 13, 6, "f\nc\nEsc", "beep; say Silva; click; beep; beep"},
        {"IC up to the cursor's word", 10, 6, "i\nc\nEsc", "beep; say Maria; click; beep; beep"},
        {"a separator ends a field", 20, 6, "t\nc\nEsc", "beep; say Idade; click; beep; beep"},
        {"TC on a separator: an empty field", 24, 6, "t\nc\nEsc", "beep; beep; beep; beep"},
        {"Tab goes to the next field", 9, 6, "Tab\nCtrl+K\nEsc",
         "beep; click; say 6 19; beep; beep"},
        // Parts of lines.
        {"IL reads up to the cursor", 8, 3, "i\nl\nEsc",
         "beep; say Nome; say :; char 58; click; "
         "beep; beep"},
        {"FL reads from the cursor", 3, 3, "f\nl\nEsc",
         "beep; say me; say :; char 58; say Maria; click; beep; beep"},
        {"IL at column 1 beeps", 1, 3, "i\nl\nEsc", "beep; beep; beep; beep"},
        {"FT reads to the end of the screen", 1, 12, "f\nt\nEsc",
         "beep; say Z; click; click; click; click; click; click; click; click; click; "
         "click; click; click; click; say fim; click; beep; beep"},
        // Words.
        {"word forward and back", 10, 10, "Ctrl+Right\nCtrl+K\nCtrl+Left\nCtrl+Left\nCtrl+K\nEsc",
         "beep; click; say 10 14; click; beep; say 10 1; beep; beep"},
        {"word forward past the last word", 28, 10, "Ctrl+Right\nCtrl+K\nEsc",
         "beep; beep; say 10 31; beep; beep"},
        // Errors.
        {"an unknown key", 1, 1, "1\nEsc", "beep; beep; click; beep; beep; beep"},
        {"a two-letter command with a bad first letter", 1, 1, "x\nEsc",
         "beep; beep; click; beep; beep; beep"},
        {"a two-letter command with a bad second letter", 1, 1, "t\nx\nEsc",
         "beep; beep; click; beep; beep; beep"},
        {"an unknown extended key", 1, 1, "F2\nEsc", "beep; beep; click; beep; beep; beep"},
        {"a two-letter command ended by a cursor key, which is dropped whole", 1, 1,
         "t\nRight\nCtrl+K\nEsc", "beep; beep; click; beep; say 1 1; beep; beep"},
        // Position entry.
        {"F6 then 0510", 1, 1, "F6\n0\n5\n1\n0\nCtrl+K\nEsc",
         "beep; say Entre linha e coluna; char 48; char 53; char 49; char 48; say 5 10; beep; "
         "beep"},
        {"F6 then a letter", 7, 2, "F6\n0\nx\nCtrl+K\nEsc",
         "beep; say Entre linha e coluna; char 48; beep; beep; say 2 7; beep; beep"},
        {"F6 then a cursor key, which is dropped whole", 7, 2, "F6\n0\nRight\nCtrl+K\nEsc",
         "beep; say Entre linha e coluna; char 48; beep; beep; say 2 7; beep; beep"},
        {"F6 past the screen is clamped", 1, 1, "F6\n9\n9\n9\n9\nCtrl+K\nEsc",
         "beep; say Entre linha e coluna; char 57; char 57; char 57; char 57; beep; beep; "
         "say 25 80; beep; beep"},
    };
    // The cases share one painted screen, so a key script here must not change what is on it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(review(c.column, c.row, c.keys), c.heard);
    }
}

// "casa" stands at columns 14 and 27 of row 10. F5 asks for a text and Ctrl+F5 repeats the search
// from the cursor; when nothing follows column 27, two beeps sound and the cursor stays there.
TEST_F(Review, Search) {
    const ReviewCase cases[] = {
        {"F5 finds the first casa after the cursor", 1, 1,
         "F5\ntext casa\nEnter\nCtrl+K\nCtrl+F5\nCtrl+K\nCtrl+F5\nCtrl+K\nEsc",
         "beep; say Qual texto; char 99; char 97; char 115; char 97; click; say 10 14; click; "
         "say 10 27; beep; beep; say 10 27; beep; beep"},
        {"no match: two beeps", 1, 1, "F5\ntext zz\nEnter\nCtrl+K\nEsc",
         "beep; say Qual texto; char 122; char 122; beep; beep; say 1 1; beep; beep"},
        {"exact case", 1, 1, "F5\ntext CASA\nEnter\nEsc",
         "beep; say Qual texto; char 67; char 65; char 83; char 65; beep; beep; beep; beep"},
        {"Backspace takes back a character", 1, 1, "F5\nx\nBackspace\ntext Sil\nEnter\nCtrl+K\nEsc",
         "beep; say Qual texto; char 120; clip _DEL; char 120; char 83; char 105; char 108; "
         "click; say 6 13; beep; beep"},
        {"Escape ends the input without a search", 1, 1, "F5\ns\nEsc\nCtrl+K\nEsc",
         "beep; say Qual texto; char 115; say 1 1; beep; beep"},
        {"a match on the cursor's own cell is not found", 14, 10, "Ctrl+F5\nCtrl+K\nEsc",
         "beep; click; say 10 27; beep; beep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts each case without a remembered text, so none depends on the one before it.
        speech::resetScreenReview();
        // This case repeats a search with no F5 of its own, so a first review has to leave "casa"
        // behind. It is picked by the words "own cell" in its label, which must stay there. The
        // sounds of that first review are cleared by review().
        if (std::string(c.label).find("own cell") != std::string::npos) {
            script("F5\ntext casa\nEnter\nEsc");
            speech::screenReview();
        }
        EXPECT_EQ(review(c.column, c.row, c.keys), c.heard);
    }
    // Holds because the last case searches for "casa"; a case added after it with another text
    // would change the value.
    EXPECT_EQ(speech::reviewSearchText(), "casa") << "the last search lasts for the run";
}

// The copy is 25 rows of 80 characters, each followed by a carriage return and line feed: 25 times
// 82, or 2050 characters, which fits the buffer with its closing zero.
TEST_F(Review, CtrlCCopiesTheWholeScreen) {
    review(1, 1, "Ctrl+C\nEsc");
    char buffer[4096] = {};
    console::pasteFromClipboard(buffer, sizeof buffer);
    std::string copied = buffer;
    // Stops here on a wrong size, because substr throws when its start lies past the end of the
    // string.
    ASSERT_EQ(copied.size(), 25u * 82u);
    for (int r = 1; r <= 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(copied.substr(static_cast<size_t>(r - 1) * 82, 82), row(r) + "\r\n");
    }
    // Row 3 starts after two rows of 82, at offset 164, which shows that the painted text was
    // copied and not just matching blanks.
    EXPECT_EQ(copied.substr(2 * 82, 12), "Nome:  Maria");
}

// The reading would end with "fim" on row 25 if left alone. Escape arrives after a short wait, so
// that word must be absent while the two closing beeps, the last 10 characters, are still heard.
TEST_F(Review, KeyInterruptsReading) {
    std::string heard = review(1, 1, "t\nt\nwait 1\nEsc");
    EXPECT_EQ(heard.find("fim"), std::string::npos) << heard;
    EXPECT_EQ(heard.substr(heard.size() - 10), "beep; beep");
}

// An engine that records the texts it is given.
std::vector<std::string> engineTexts;
// Reports that it is never busy, so reading does not wait for it. Its functions capture nothing,
// which is why the texts go to a variable outside them.
const speech::EngineAdapter recordingEngine = {
    "recorder",
    [](int, int, int) { return true; },
    [](const std::string& text) { engineTexts.push_back(text); },
    [](speech::BusyMode) { return false; },
    [] {},
    [] {},
    false,
};

// Without an engine a row is heard token by token; with one, the row or part of it arrives whole.
// Reading from the top to row 10, column 1 gives three texts, as the empty rows send none and
// nothing stands left of column 1.
TEST_F(Review, WithAnEngineEachRowIsOneText) {
    speech::registerEngine(speech::EngineKind::speechService, recordingEngine);
    settings("[TRADUTOR]\nSAPI=Sim\n");
    // SetUp has already started the speech, so it is stopped and started again to take up the new
    // setting and the registered engine.
    speech::speechDone();
    start();
    ASSERT_TRUE(speech::speechSettings().engineActive);
    const struct {
        int column, row;
        const char* keys;
        std::vector<std::string> texts;
    } cases[] = {
        {1, 3, "Space\nEsc", {"Nome:  Maria"}},
        {3, 3, "f\nl\nEsc", {"me:  Maria"}},
        {9, 6, "t\nc\nEsc", {"Maria Silva"}},
        {1, 10, "i\nt\nEsc", {"Nome:  Maria", "------ RJ XYZ Rio", "Nome: Maria Silva Idade| 30"}},
        {1, 4, "F1\nEsc", {"---"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Drops the texts of the previous case, so that the comparison sees this review alone.
        engineTexts.clear();
        review(c.column, c.row, c.keys);
        EXPECT_EQ(engineTexts, c.texts);
    }
    speech::resetEngines();
}

TEST_F(Review, LargePrintFollowsTheReviewedRow) {
    settings("[BAIXAVISAO]\nAMPLIACAO=4\n");
    speech::applyLowVisionSettings();
    ASSERT_TRUE(console::largePrintOn());
    put(4, 8, "texto recuado");
    // Painting the row may draw as well; clearing the log leaves only what the review draws.
    platform::headless::clearDrawLog();
    // Row 8 without its three leading blanks; the cursor on column 10 is the
    // text's 7th character, and the echo marks the one before it.
    review(10, 8, "Esc");
    // Looks at pieces drawn at the top left corner that begin with "texto". The marked 6th
    // character is the blank after that word, so the drawing breaks there and the first piece is
    // just the five letters.
    std::vector<std::string> pieces;
    for (const auto& d : platform::headless::drawnText())
        if (d.y == 0 && d.x == 0 && d.text.rfind("texto", 0) == 0) pieces.push_back(d.text);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front(), "texto");
}

// Ctrl+Alt+F9 starts the review where a reader serves it, and so does
// Shift+Ctrl+F9, which a desktop leaves to the program; Ctrl+F9 alone is the
// line editor's own key, which ends the editing.
TEST_F(Review, BothKeysStartTheReviewFromTheLineEditor) {
    const struct {
        const char* key;
        const char* heard;
        uint8_t ended;
    } cases[] = {
        {"Ctrl+Alt+F9", "beep; say 5 10; beep; beep", console::key::enter},
        {"Shift+Ctrl+F9", "beep; say 5 10; beep; beep", console::key::enter},
        {"Ctrl+F9", "", console::key::ctrlF9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        console::gotoXY(10, 5);
        // The same keys serve the three cases. When the review starts it uses up Ctrl+K and Esc,
        // and Enter then ends the editing; with Ctrl+F9 the editor returns at once and those three
        // keys are left over.
        script(std::string(c.key) + "\nCtrl+K\nEsc\nEnter");
        clearTranscript();
        std::string text = "abc";
        const uint8_t ended = speech::editLine(text, 10, 5, 20, 20, true);
        EXPECT_EQ(ended, c.ended);
        std::string out;
        for (const auto& e : eventsOf({"clip", "click", "beep", "say", "spell"}))
            out += (out.empty() ? "" : "; ") + e;
        EXPECT_EQ(out, c.heard);
        // Removes the keys that Ctrl+F9 left unread, so they cannot reach the next case.
        console::discardKeys();
    }
}

}  // namespace
