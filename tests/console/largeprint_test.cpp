/*
 * Checks a line of enlarged text: where it is cut around the cursor character, which part stays
 * visible, and what is drawn or erased. layoutLargeText only computes the cut and keeps the first
 * visible character in a value the caller passes back, while showLargeText draws with the factor
 * and colours set before it. The drawing tests clear the draw log just before the step they
 * examine, so earlier painting is not counted.
 */
#include "console_fixture.h"

namespace {

class LargePrint : public ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Fixes the cell at 10 x 20 pixels before the window opens, so factor 4 gives letters of
        // 40 x 80 and 20 of them across the screen.
        settings("[VIDEO]\nLARGURALETRA=10\nALTURALETRA=20\n");
        console::openConsoleWindow();
    }
};

std::string numbered(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

// The marked character is the one before the position, so 31 marks character 30, and positions 0
// and 1 mark nothing. The view moves only as far as needed: from start 1, position 21 marks
// character 20, the last visible one, and stays; position 22 marks character 21 and moves the
// start to 2.
TEST_F(LargePrint, LayoutTable) {
    const std::string thirty = numbered(30);
    // Calls follow each other with the visible start kept between them.
    const struct {
        int position;
        int start;
        std::string before, mark, after;
    } calls[] = {
        {31, 11, thirty.substr(10, 19), thirty.substr(29, 1), std::string(20, ' ')},
        // The visible piece ends at character 21; what follows is past the right edge anyway.
        {3, 2, "", thirty.substr(1, 1), thirty.substr(2, 19) + " "},
        {1, 1, "", "", thirty.substr(0, 20)},
        {21, 1, thirty.substr(0, 19), thirty.substr(19, 1), std::string(20, ' ')},
        {22, 2, thirty.substr(1, 19), thirty.substr(20, 1), std::string(20, ' ')},
        {0, 1, "", "", thirty.substr(0, 20)},
    };
    // Declared outside the loop because each call reads the start left by the one before and
    // updates it; reordering the rows would change the results.
    int start = 1;
    for (const auto& c : calls) {
        auto l = console::layoutLargeText(thirty, c.position, 4, start);
        EXPECT_EQ(start, c.start) << "position " << c.position;
        EXPECT_EQ(l.before, c.before) << "position " << c.position;
        EXPECT_EQ(l.mark, c.mark) << "position " << c.position;
        EXPECT_EQ(l.after, c.after) << "position " << c.position;
        EXPECT_EQ(l.markX, 10 * 4 * static_cast<int>(l.before.size()));
        EXPECT_EQ(l.afterX, 10 * 4 * static_cast<int>(l.before.size() + l.mark.size()));
    }
}

// Position 31 puts 19 characters before the mark, so the mark starts at 19 * 40 = 760 pixels and
// the blank rest at 800.
TEST_F(LargePrint, DrawsThreePiecesInTheirColours) {
    console::setLargePrint(1, 4);
    console::setLargePrintColours(14, 6, 3);
    platform::headless::clearDrawLog();
    console::showLargeText(numbered(30), 31);
    const auto& drawn = platform::headless::drawnText();
    ASSERT_EQ(drawn.size(), 3u);
    auto font = platform::headless::fontRequest(drawn[0].font);
    EXPECT_EQ(font.height, 80);
    EXPECT_EQ(font.width, 40);
    EXPECT_EQ(drawn[0].x, 0);
    EXPECT_EQ(drawn[1].x, 19 * 40);
    EXPECT_EQ(drawn[2].x, 20 * 40);
    EXPECT_EQ(drawn[0].fg.r, 255);  // yellow text
    EXPECT_EQ(drawn[0].fg.b, 0);
    EXPECT_EQ(drawn[1].fg.r, 0);  // cyan cursor character
    EXPECT_EQ(drawn[1].fg.g, 255);
    EXPECT_EQ(drawn[0].bg.r, 68);  // on brown
    EXPECT_EQ(drawn[2].text, std::string(20, ' '));
}

TEST_F(LargePrint, LineSetsTheTopEdge) {
    console::setLargePrint(3, 2);
    platform::headless::clearDrawLog();
    console::showLargeText("abc", 1);
    ASSERT_FALSE(platform::headless::drawnText().empty());
    EXPECT_EQ(platform::headless::drawnText()[0].y, 2 * 20);
}

TEST_F(LargePrint, FactorZeroSwitchesItOff) {
    console::setLargePrint(1, 2);
    console::setLargePrint(1, 0);
    platform::headless::clearDrawLog();
    console::showLargeText("abc", 2);
    EXPECT_TRUE(platform::headless::drawnText().empty());
    EXPECT_FALSE(console::largePrintOn());
}

// The large text covers cells whose contents are still stored, so clearing it must bring "celula"
// back.
TEST_F(LargePrint, ClearRepaintsTheCellsUnderIt) {
    write("celula");
    console::setLargePrint(1, 3);
    console::showLargeText("texto grande", 4);
    platform::headless::clearDrawLog();
    console::clearLargeText();
    // The repaint is looked for only after pending messages have been handled. The row may be
    // drawn with trailing blanks, so the check below matches just its beginning.
    console::pumpAllMessages();
    bool redrawnRowOne = false;
    for (const auto& d : platform::headless::drawnText())
        if (d.y == 0 && d.text.rfind("celula", 0) == 0) redrawnRowOne = true;
    EXPECT_TRUE(redrawnRowOne) << "the cells of the top rows are drawn again";
}

}  // namespace
