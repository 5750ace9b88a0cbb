// Where the SDL window shows its canvas (the console's 80 x 25 cells). A window
// at least as large as the canvas, as a maximised one is, shows it scaled as far
// as both sides allow, keeping its proportions, and centred; a smaller window
// shows it unscaled from the top-left corner, cut at the window's edges, so
// the text keeps the size of the font the user chose.
#pragma once

namespace platform {

struct CanvasPlacement {
    int x = 0, y = 0, w = 0, h = 0;  // in window pixels
};

inline CanvasPlacement placeCanvas(int canvasWidth, int canvasHeight, int windowWidth,
                                   int windowHeight) {
    if (canvasWidth <= 0 || canvasHeight <= 0 || windowWidth < canvasWidth ||
        windowHeight < canvasHeight)
        return {0, 0, canvasWidth, canvasHeight};
    CanvasPlacement p;
    // Compare the two scale factors without division: the smaller one wins.
    if (static_cast<long long>(windowWidth) * canvasHeight <=
        static_cast<long long>(windowHeight) * canvasWidth) {
        p.w = windowWidth;
        p.h = static_cast<int>(static_cast<long long>(canvasHeight) * windowWidth / canvasWidth);
    } else {
        p.h = windowHeight;
        p.w = static_cast<int>(static_cast<long long>(canvasWidth) * windowHeight / canvasHeight);
    }
    p.x = (windowWidth - p.w) / 2;
    p.y = (windowHeight - p.h) / 2;
    return p;
}

}  // namespace platform
