// Finding a running program by name among the processes in /proc.
#pragma once

#include <string>

namespace braille {

// True when some running process's executable name or full path equals name,
// without regard to case; a ".exe" ending on either side is optional, so
// "dotrelay.exe" finds a program called dotrelay (and one run under Wine).
bool processRunning(const std::string& name);

}  // namespace braille
