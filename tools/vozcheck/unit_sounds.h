// The unit voice's phonetic string in the strict alphabet of the pronunciation
// check (tools/velnacheck/strict_phonemes.h), read the way the units are cut
// from it: a plain e or o is open, with ^ closed, ~ nasal; a^ is 6; an upper
// case vowel is stressed (the one vowel of an unmarked word group too). The
// voice has one r for the tap and the coda: it is R before a consonant or at the
// end of a word group, r before a vowel. A spelled letter, played from its
// character clip, is the sounds of the letter's name that the clip says; any
// other spelled character is the sound "_", which no expected sound matches.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/velnacheck/strict_phonemes.h"

SaidSounds saidFromPhonetic(std::string_view phonetic);

// The units of the string the database cannot play, after each unit's fallback
// ("$tra" as "$t" and "$ra"): their names, blank-separated; "" when every one
// plays.
std::string unplayableUnits(std::string_view phonetic,
                            const std::function<bool(const std::string&)>& exists);
