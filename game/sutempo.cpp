/*
 * Keeps the best time in seconds for each of three levels, in a small text file next to the work
 * file. Reading parses that text into a TRecords value, completeLevel compares a finished game's
 * time with it, and writing formats it back. completeLevel changes only the value in memory, so a
 * new best lasts only if writeRecords is called afterwards. A negative time means that none is
 * recorded.
 */
#include "game/sutempo.h"

#include "game/suarq.h"

namespace sutempo {

namespace {

// Five short lines; anything far bigger is not a file of best times.
constexpr size_t maxRecordsBytes = 1024;
constexpr std::string_view firstLine = "RECORDES 1";
constexpr std::string_view lastLine = "FIM";
constexpr char levels[3] = {'F', 'M', 'D'};
// Seconds as written: at most nine digits, so any value fits.
constexpr size_t maxDigits = 9;
constexpr int32_t maxSeconds = 999999999;

int32_t* slotOf(TRecords& records, char level) {
    switch (level) {
        case 'F':
            return &records.easy;
        case 'M':
            return &records.medium;
        case 'D':
            return &records.hard;
        default:
            return nullptr;
    }
}

// "F 754" or "F -" for the given level letter.
bool parseLine(std::string_view line, char level, int32_t& seconds) {
    // The length test comes first: it guards both index reads and ensures something follows the
    // blank.
    if (line.size() < 3 || line[0] != level || line[1] != ' ') return false;
    line.remove_prefix(2);
    if (line == "-") {
        seconds = noTime;
        return true;
    }
    return suarq::parseDigits(line, maxDigits, seconds);
}

}  // namespace

THms splitSeconds(int32_t seconds) {
    if (seconds < 0) seconds = 0;
    // 3725 seconds gives 1 hour, 2 minutes and 5 seconds; hours are not wrapped at 24.
    return {seconds / 3600, int(seconds / 60 % 60), int(seconds % 60)};
}

int32_t bestOf(const TRecords& records, char level) {
    switch (level) {
        case 'F':
            return records.easy;
        case 'M':
            return records.medium;
        case 'D':
            return records.hard;
        default:
            return noTime;
    }
}

std::string formatRecords(const TRecords& records) {
    std::string text(firstLine);
    text += "\r\n";
    for (char level : levels) {
        const int32_t best = bestOf(records, level);
        text += level;
        text += ' ';
        // Capping keeps the number within the nine digits parseLine accepts, so the written text
        // can be read back.
        text += best < 0 ? std::string("-") : std::to_string(best > maxSeconds ? maxSeconds : best);
        text += "\r\n";
    }
    text += lastLine;
    text += "\r\n";
    return text;
}

bool parseRecords(std::string_view bytes, TRecords& out) {
    std::string_view lines[5];
    size_t count = 0;
    if (!suarq::splitWholeLines(bytes, lines, count)) return false;
    if (count != std::size(lines) || lines[0] != firstLine || lines[4] != lastLine) return false;
    // Filled apart from out, so a bad line after good ones leaves out untouched. slotOf cannot
    // return null here, as it knows every letter in levels.
    TRecords read;
    for (size_t i = 0; i < 3; ++i)
        if (!parseLine(lines[1 + i], levels[i], *slotOf(read, levels[i]))) return false;
    out = read;
    return true;
}

std::string recordsName(const std::string& workFileName) {
    // Work files in one folder share one records file: "a/x" and "a/y" both give
    // "a/quadrim.recordes".
    const size_t slash = workFileName.rfind('/');
    const std::string name = "quadrim.recordes";
    return slash == std::string::npos ? name : workFileName.substr(0, slash + 1) + name;
}

TRecords readRecords(const std::string& workFileName) {
    TRecords records;
    std::string bytes;
    // A file that is unreadable or malformed leaves records as constructed, and the caller is not
    // told which.
    if (suarq::readSmallFile(recordsName(workFileName), maxRecordsBytes, bytes))
        parseRecords(bytes, records);
    return records;
}

bool writeRecords(const std::string& workFileName, const TRecords& records) {
    return suarq::writeFileSafely(recordsName(workFileName), formatRecords(records));
}

TStanding completeLevel(TRecords& records, char level, int32_t seconds) {
    int32_t* slot = slotOf(records, level);
    if (!slot) return {Standing::notBetter, noTime};
    if (seconds < 0) seconds = 0;
    if (*slot < 0) {
        *slot = seconds;
        return {Standing::first, seconds};
    }
    // An equal time is not better: against 754, 753 replaces it and 754 does not.
    if (seconds < *slot) {
        *slot = seconds;
        return {Standing::better, seconds};
    }
    return {Standing::notBetter, *slot};
}

}  // namespace sutempo
