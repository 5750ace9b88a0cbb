// Time played and the best time of each level. A duration is said in hours,
// minutes and seconds; the best times are kept in a small file beside the work
// file, "quadrim.recordes", cp1252 text, CR LF (LF alone is read too):
//
//   RECORDES 1
//   F <seconds, or "-" when the level has no best time yet>
//   M <the same for the medium level>
//   D <the same for the hard level>
//   FIM
//
// A file that breaks this is taken as no best time at all, and the next
// completed game writes a good one in its place. Nothing here speaks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sutempo {

// A duration cut into its parts; seconds below 0 count as 0.
struct THms {
    int32_t hours = 0;
    int minutes = 0;  // 0-59
    int seconds = 0;  // 0-59
    bool operator==(const THms&) const = default;
};
THms splitSeconds(int32_t seconds);

// ---- Best times ----

constexpr int32_t noTime = -1;

struct TRecords {
    int32_t easy = noTime, medium = noTime, hard = noTime;  // seconds
    bool operator==(const TRecords&) const = default;
};

// The best time of level 'F', 'M' or 'D'; noTime for another letter.
int32_t bestOf(const TRecords& records, char level);

std::string formatRecords(const TRecords& records);
// out is left untouched unless the text is well formed.
bool parseRecords(std::string_view bytes, TRecords& out);

// "quadrim.recordes" in the folder of the work file (relative when the work
// file's name is).
std::string recordsName(const std::string& workFileName);
// No best time at all when the file is missing, unreadable or not in the format.
TRecords readRecords(const std::string& workFileName);
// Through the game's safe writer; false when it could not be written.
bool writeRecords(const std::string& workFileName, const TRecords& records);

enum class Standing : uint8_t {
    first,     // the level had no best time: this one is it
    better,    // faster than the best time, which it replaces
    notBetter  // the best time stays
};
struct TStanding {
    Standing standing = Standing::first;
    int32_t best = 0;  // the level's best time afterwards
};
// A game of the level completed in these seconds, against the best times,
// which it updates. A level other than 'F', 'M' or 'D' keeps no time: the
// answer is notBetter with noTime.
TStanding completeLevel(TRecords& records, char level, int32_t seconds);

}  // namespace sutempo
