// Where the SDL window shows the console's canvas: scaled and centred in a
// window at least as large (a maximised one), unscaled at the top-left corner
// of a smaller one.
#include <gtest/gtest.h>

#include "platform/sdl/canvas_fit.h"

namespace {

TEST(CanvasPlacement, ScaledAndCentredOrUnscaledInACorner) {
    const struct {
        const char* label;
        int windowWidth, windowHeight;
        platform::CanvasPlacement expected;
    } cases[] = {
        {"maximised on 1024 x 768: the width limits, centred up and down",
         1024,
         768,
         {0, 64, 1024, 640}},
        {"maximised on 1920 x 1080: the height limits, centred left and right",
         1920,
         1080,
         {96, 0, 1728, 1080}},
        {"a window of the canvas's own size", 800, 500, {0, 0, 800, 500}},
        {"twice the size", 1600, 1000, {0, 0, 1600, 1000}},
        {"wider but not as tall: unscaled", 1000, 400, {0, 0, 800, 500}},
        {"smaller: unscaled, cut at the edges", 160, 80, {0, 0, 800, 500}},
    };
    for (const auto& c : cases) {
        platform::CanvasPlacement p =
            platform::placeCanvas(800, 500, c.windowWidth, c.windowHeight);
        EXPECT_EQ(p.x, c.expected.x) << c.label;
        EXPECT_EQ(p.y, c.expected.y) << c.label;
        EXPECT_EQ(p.w, c.expected.w) << c.label;
        EXPECT_EQ(p.h, c.expected.h) << c.label;
    }
}

}  // namespace
