#include "tools/velnacheck/mbrola_lines.h"

#include <algorithm>

namespace {

std::string nameOf(const std::string& line) {
    return line.substr(0, line.find(' '));
}

bool isPhonemeLine(const std::string& line) {
    return !line.empty() && line[0] != ';' && line[0] != '_';
}

// A bridge is a y or a pause with a duration and no pitch ("y 50", "_ 50").
bool bridgeShaped(const std::string& line) {
    const std::string name = nameOf(line);
    if (name != "y" && name != "_") return false;
    const std::string rest = line.substr(std::min(line.size(), name.size() + 1));
    return !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
}

std::string bare(const std::string& entry) {
    std::string n = entry;
    // the stress mark, and the prosody's mark of a syllable kept unstressed
    while (!n.empty() && (n[0] == '>' || n[0] == '\xa8')) n.erase(0, 1);
    return n;
}

bool lineOf(const std::string& line, const std::string& entry) {
    if (entry.empty() || line.empty()) return entry.empty() && line.empty();
    if (entry[0] == ';' || line[0] == ';') return entry[0] == ';' && line[0] == ';';
    if (entry[0] == '_' || line[0] == '_') return entry[0] == '_' && line[0] == '_';
    return nameOf(line) == bare(entry);
}

}  // namespace

MbrolaSaid readMbrolaLines(const std::vector<std::string>& lines,
                           const std::vector<std::string>& phonemes) {
    MbrolaSaid out;
    size_t p = 0;                   // the next entry of the phoneme list
    std::string before;             // the last phoneme line's name, "" at a word's start
    std::string last;               // the last phoneme line's name, across words
    std::vector<size_t> bridgeAt;   // where in `names` a bridge was put
    std::vector<bool> starts;       // for each of `names`, whether it begins a word
    std::vector<size_t> silenceAt;  // where in `names` a pause falls that is no name
    for (size_t j = 0; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        const bool entryHere = p < phonemes.size() && lineOf(line, phonemes[p]);
        const bool nextIsEntry =
            p < phonemes.size() && j + 1 < lines.size() && lineOf(lines[j + 1], phonemes[p]);
        if (bridgeShaped(line) && (nextIsEntry || !entryHere)) {
            ++out.bridges;
            const std::string after = j + 1 < lines.size() ? nameOf(lines[j + 1]) : "";
            out.bridged.push_back((last.empty() ? "_" : last) + "-" + after + ": " + nameOf(line));
            const bool insideWord =
                !before.empty() && j + 1 < lines.size() && isPhonemeLine(lines[j + 1]);
            if (line[0] == 'y' || insideWord) {
                bridgeAt.push_back(out.names.size());
                out.names.push_back(nameOf(line));
                starts.push_back(false);
            } else {
                silenceAt.push_back(out.names.size());
            }
            continue;
        }
        bool stressed = false;
        if (entryHere) {
            stressed = !phonemes[p].empty() && phonemes[p][0] == '>';
            ++p;
        } else {
            out.stressRead = false;
        }
        if (isPhonemeLine(line)) {
            out.names.push_back((stressed ? ">" : "") + nameOf(line));
            starts.push_back(before.empty());
            before = last = nameOf(line);
        } else {
            before.clear();  // a word, a pause or the end of a word begins here
            if (!line.empty() && line[0] == '_') silenceAt.push_back(out.names.size());
        }
    }
    if (p != phonemes.size()) out.stressRead = false;
    if (!out.stressRead)  // what was read before the lines parted from the list is not trusted
        for (std::string& n : out.names)
            if (!n.empty() && n[0] == '>') n.erase(0, 1);
    // A bridge sounds as a short i (y) or a gap (_): the names between bridges
    // are read on their own, so no bridge is taken into a neighbour's sound. A
    // pause between words cuts the run too: nothing carries over a silence (a
    // coda s before it takes no voicing from the next word).
    std::vector<std::string> run;
    std::vector<bool> runStarts;
    size_t bridge = 0;
    for (size_t k = 0; k <= out.names.size(); ++k) {
        const bool isBridge =
            k < out.names.size() && bridge < bridgeAt.size() && bridgeAt[bridge] == k;
        const bool cut = std::find(silenceAt.begin(), silenceAt.end(), k) != silenceAt.end();
        if (cut && !run.empty()) {
            for (const SaidSound& s : saidFromBr4(run, &runStarts)) out.said.push_back(s);
            run.clear();
            runStarts.clear();
        }
        if (k < out.names.size() && !isBridge) {
            run.push_back(out.names[k]);
            runStarts.push_back(starts[k]);
            continue;
        }
        for (const SaidSound& s : saidFromBr4(run, &runStarts)) out.said.push_back(s);
        run.clear();
        runStarts.clear();
        if (isBridge) {
            out.said.push_back({out.names[k] == "y" ? "i" : "_", false});
            ++bridge;
        }
    }
    return out;
}
