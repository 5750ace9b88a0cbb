/*
 * Finds the unit sign at the start of a text by trying a fixed table in order, and returns a
 * pointer to the entry that fits, which stays valid for the whole run.
 */
#include "text/units.h"

#include "text/chars.h"

namespace text {

namespace {

// Longer signs first: "km/h" before "km", "mm" before "m".
constexpr UnitName kUnits[] = {
    {"km/h", "quil\xf4metro por hora", "quil\xf4metros por hora"},
    {"km", "quil\xf4metro", "quil\xf4metros"},
    {"cm", "cent\xedmetro", "cent\xedmetros"},
    {"mm", "mil\xedmetro", "mil\xedmetros"},
    {"m", "metro", "metros"},
    {"kg", "quilo", "quilos"},
    {"mg", "miligrama", "miligramas"},
    {"g", "grama", "gramas"},
    {"ml", "mililitro", "mililitros"},
    {"l", "litro", "litros"},
    {"min", "minuto", "minutos"},
    {"GB", "gigabyte", "gigabytes"},
    {"MB", "megabyte", "megabytes"},
    {"KB", "quilobyte", "quilobytes"},
    {"\xb0\x43", "grau", "graus"},  // Celsius goes without saying
    {"\xb0", "grau", "graus"},
};

}  // namespace

const UnitName* unitAt(std::string_view rest, size_t& length) {
    const size_t at = !rest.empty() && rest[0] == ' ' ? 1 : 0;
    for (const UnitName& u : kUnits) {
        if (rest.substr(at, u.sign.size()) != u.sign) continue;
        const size_t end = at + u.sign.size();
        // A sign that is only the start of a longer word does not end the search: for "min" the
        // entry "m" fails on the following "i", and the later entry "min" matches.
        if (end < rest.size() &&
            (isWordByte(static_cast<uint8_t>(rest[end])) || isDigit(rest[end])))
            continue;
        // Written only on a match; " km" gives 3.
        length = end;
        return &u;
    }
    return nullptr;
}

}  // namespace text
