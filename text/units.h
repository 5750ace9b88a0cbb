// Units of measure written after a number ("5 km", "2 kg", "80 km/h") and
// their spoken names; both voices read them after the number's words. Text
// is cp1252.
#pragma once

#include <string_view>

namespace text {

struct UnitName {
    std::string_view sign;  // as written, case included
    const char* one;        // after 1: "quil\xf4metro"
    const char* many;       // "quil\xf4metros"
};

// The unit written at the start of `rest`, after at most one blank, and not
// followed by a letter or a digit ("5 mesas" has none); nullptr when there is
// none. `length` is what it takes of `rest`, the blank included.
const UnitName* unitAt(std::string_view rest, size_t& length);

}  // namespace text
