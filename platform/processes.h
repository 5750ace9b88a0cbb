// Finding a running program by name among the system's processes (/proc).
#pragma once

#include <string>

namespace platform {

// The processes a lookup looks at: every process the system shows, or only
// the children of one process (a test looks at the programs it started
// itself, and not at those that others run on the same machine).
struct ProcessScope {
    int parent = 0;  // a process id; 0 for every process
};

// True when some running process within `scope` goes by `name`: its
// executable's path or file name, or the name it was started under, without
// regard to case. A ".exe" ending on either side is optional, so
// "dotrelay.exe" finds a program called dotrelay (and one run under Wine).
bool processRunning(const std::string& name, ProcessScope scope = {});

}  // namespace platform
