// What MBROLA is really given for a text: the sounds of its "name ms ..." lines,
// bridges included, with the stress read from the phoneme list they were made
// from (the lines carry durations, not stress marks).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/velnacheck/strict_phonemes.h"

struct MbrolaSaid {
    // br4 names as said, ">" on the stressed ones; a bridge "y" is a name like
    // any other, a "_" bridge inside a word is the name "_" (a gap in the word).
    std::vector<std::string> names;
    SaidSounds said;  // the names in the strict alphabet; a y bridge is a short i
    size_t bridges = 0;
    std::vector<std::string> bridged;  // "s-t: y" for each bridge, in order
    bool stressRead = true;            // false when the lines and the list did not line up
};

// `lines` as the prosody builds them; `phonemes` the list they came from
// (";PPP|word" headers, "" word ends, "_" pauses, names with ">").
MbrolaSaid readMbrolaLines(const std::vector<std::string>& lines,
                           const std::vector<std::string>& phonemes);
