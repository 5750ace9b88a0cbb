// The unit voice's inventory: which unit names the loaded rules can produce,
// and how each one is synthesized with the MBROLA br4 voice.
#pragma once

#include <set>
#include <string>
#include <vector>

// Every unit name ("$KA", "$AWTIL", upper case, at most 8 characters) that the
// loaded rules can produce: each rule output alone, after each consonant output
// and after each cluster (tr, pl ...), plus the units of the given texts and the
// fallback units the player decomposes missing names into; and for each one
// with a vowel, its falling word-final variant ("%KA").
std::vector<std::string> listUnitNames(const std::vector<std::string>& texts);

// br4 phonemes, and the diphones the voice lacks ("lh-_").
extern const std::vector<std::string> kBr4Phonemes;
using DiphoneSet = std::set<std::string>;

// A phoneme sequence for mbrola: silence or a neutral vowel around the unit's own
// phonemes, of which [first, last) are kept.
struct PhonePlan {
    std::vector<std::string> phones;
    std::vector<int> durationsMs;
    size_t first = 0;
    size_t last = 0;
};

// False when the name cannot be read as sounds or needs a diphone the voice
// lacks; `why` then says which.
bool planUnitPhones(const std::string& unitName, const DiphoneSet& missing, PhonePlan& plan,
                    std::string& why);

// The .pho text of a plan: a flat pitch, or with `endPitchHz` a glide over the
// unit's own phones from one to the other.
std::string phoText(const PhonePlan& plan, double pitchHz, double endPitchHz = 0);

// Whether a unit is the word-final variant, built with a gentle fall.
bool endsAWord(const std::string& unitName);

// A sequence that passes through every ordered pair of phonemes once, for
// probing which diphones a voice lacks.
std::vector<std::string> everyPairSequence(const std::vector<std::string>& phonemes);
