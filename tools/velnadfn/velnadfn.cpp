// Probes the MBROLA br4 voice for the front end's definitions file portug.dfn:
// which phoneme names the voice knows, and which diphones (pairs of them) it
// holds. Both are found by synthesizing with `mbrola -e`, which names every
// diphone it lacks instead of stopping.
//
// velnadfn [--mbrola PROGRAM] [--voice PATH] --out FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/pipe_process.h"

namespace {

// Runs mbrola -e on the lines; the pairs it reports missing go into `missing`.
bool missingPairs(const std::string& program, const std::string& voice,
                  const std::vector<std::string>& lines, std::set<std::string>& missing,
                  std::string& error) {
    platform::PipedChild child;
    if (!platform::startPiped({program, "-e", voice, "-", "-"}, child, error)) return false;
    std::string input, errText;
    for (const std::string& l : lines) input += l + "\n";
    size_t bytes = 0;
    platform::exchangePiped(
        child, input, [&](const char*, size_t n) { return bytes += n, true; }, errText);
    const int status = platform::finishPiped(child, false);
    if (status != 0 || bytes == 0) {
        error = program + " " + voice + ": status " + std::to_string(status) + ": " + errText;
        return false;
    }
    // "Warning: a-E unknown, replaced with _-_"
    size_t at = 0;
    const std::string lead = "Warning: ";
    while ((at = errText.find(lead, at)) != std::string::npos) {
        at += lead.size();
        const size_t end = errText.find(' ', at);
        if (end == std::string::npos) break;
        if (errText.compare(end, 9, " unknown,") == 0) missing.insert(errText.substr(at, end - at));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = "mbrola", voice = "/usr/share/mbrola/br4/br4", out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--mbrola")
            program = argv[i + 1];
        else if (opt == "--voice")
            voice = argv[i + 1];
        else if (opt == "--out")
            out = argv[i + 1];
    }
    if (out.empty()) {
        std::cerr << "usage: velnadfn [--mbrola PROGRAM] [--voice PATH] --out FILE\n";
        return 2;
    }
    // Candidate names: one letter or @, or a letter followed by a letter or 2.
    std::vector<std::string> candidates{"@"};
    for (char a = 'a'; a <= 'z'; ++a) candidates.push_back(std::string(1, a));
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) candidates.push_back(std::string{a, b});
        candidates.push_back(std::string{a, '2'});
    }
    // A name is known when some pair with a few common partners exists.
    const std::vector<std::string> partners{"_", "a", "i", "u", "t", "s"};
    std::vector<std::string> lines;
    for (const std::string& c : candidates)
        for (const std::string& p : partners) {
            lines.push_back(p + " 20 50 120");
            lines.push_back(c + " 20 50 120");
            lines.push_back(p + " 20 50 120");
            lines.push_back("_ 20 50 120");
            lines.push_back("#");
        }
    std::set<std::string> missing;
    std::string error;
    if (!missingPairs(program, voice, lines, missing, error)) {
        std::cerr << "velnadfn: " << error << "\n";
        return 1;
    }
    std::vector<std::string> names{"_"};
    for (const std::string& c : candidates) {
        bool known = false;
        for (const std::string& p : partners)
            known = known || !missing.count(p + "-" + c) || !missing.count(c + "-" + p);
        if (known) names.push_back(c);
    }
    // Every ordered pair of the known names, each once, with pauses between;
    // a pitch on every phone and a flush after each group keep mbrola's
    // buffers small.
    lines.clear();
    missing.clear();
    for (const std::string& a : names)
        for (const std::string& b : names) {
            lines.push_back(a + " 20 50 120");
            lines.push_back(b + " 20 50 120");
            lines.push_back("_ 20 50 120");
            lines.push_back("#");
        }
    if (!missingPairs(program, voice, lines, missing, error)) {
        std::cerr << "velnadfn: " << error << "\n";
        return 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << "; Diphones of the MBROLA br4 voice, probed by tools/velnadfn: one\n"
         << "; first-second pair a line. Phonemes:";
    for (const std::string& n : names) file << " " << n;
    file << "\n";
    size_t count = 0;
    for (const std::string& a : names)
        for (const std::string& b : names)
            if (!missing.count(a + "-" + b)) file << a << "-" << b << "\n", ++count;
    file << ";FIM\n";
    file.close();
    if (!file) {
        std::cerr << "velnadfn: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "velnadfn: " << names.size() << " phonemes, " << count << " diphones\n";
    return 0;
}
