// Starting another program: a document viewer, a browser, a program the user
// named. Always an argument vector, never a shell; never waited for.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts args[0] (looked up in PATH) with the arguments given, in a process
// group of its own. False when it could not be started.
bool startDetached(const std::vector<std::string>& args);
// Collects programs started before that have ended, so none is left a zombie.
void reapStartedPrograms();

}  // namespace platform
