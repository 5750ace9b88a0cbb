/*
 * Switches the console between its own colour map and the high-contrast one, keeps the choice in
 * the settings, and computes WCAG contrast. One shared state holds the flag and the saved map;
 * setHighContrast saves the map before replacing it, so that it can be put back.
 */
#include "game/sucores.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/screen.h"
#include "console/window.h"
#include "game/sudesen.h"
#include "game/sumsg.h"
#include "settings/settings.h"

namespace sucores {

namespace {

constexpr const char* section = "QUADRIM";
constexpr const char* contrastKey = "ALTOCONTRASTE";

struct State {
    bool on = false;
    uint8_t usualMap[16] = {};  // the console's own map, put back when switched off
};

State& st() {
    static State s;
    return s;
}

// Undoes the sRGB curve: 255 gives 1, while 10 (0.039) falls on the straight part and gives about
// 0.003.
double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

bool highContrast() {
    return st().on;
}

bool highContrastOnScreen() {
    if (st().on) return true;
    uint8_t map[16];
    console::colourMap(map);
    return std::equal(map, map + 16, highContrastMap);
}

void setHighContrast(bool on) {
    State& s = st();
    // A repeated switch-on would otherwise save the high-contrast map over the usual one.
    if (on == s.on) return;
    if (on) {
        console::colourMap(s.usualMap);
        console::changeColourMap(highContrastMap);
    } else {
        console::changeColourMap(s.usualMap);
    }
    s.on = on;
}

void applyRememberedContrast() {
    if (!settings::saysYes(settings::readSetting(section, contrastKey))) return;
    console::openConsoleWindow();
    setHighContrast(true);
}

void toggleHighContrast() {
    // Done before the redraw, because drawBoard picks its colours by the map in force.
    setHighContrast(!highContrast());
    // The map alone repaints the boxes; the cursor changes colour numbers.
    sudesen::drawBoard();
    settings::writeSetting(section, contrastKey, highContrast() ? "Sim" : "Nao");
    sumsg::showMessage(highContrast() ? "SUCTLIGA" : "SUCTDESL", 0);
}

double relativeLuminance(platform::Rgb colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(platform::Rgb a, platform::Rgb b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // White and black give 1.05 / 0.05 = 21, in either order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void resetContrast() {
    st() = State{};
}

}  // namespace sucores
