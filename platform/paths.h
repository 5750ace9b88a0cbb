// Where things are: the running program, the installation's data root, the
// user's settings folder and state folder. Paths are UTF-8 on disk.
#pragma once

#include <string>

namespace platform {

// Full path of the running program (from /proc/self/exe).
std::string executablePath();
// Folder of the running program, without a trailing "/".
std::string executableDir();
// The data root: $KIRANO_DATA_ROOT when set, else <exe>/../share/karumi.
// No trailing "/".
std::string dataRoot();
// $XDG_CONFIG_HOME, else $HOME/.config. No trailing "/".
std::string userConfigHome();
// $XDG_STATE_HOME, else $HOME/.local/state: what a program keeps between runs
// that is neither a setting nor a document (a saved game). No trailing "/".
std::string userStateHome();
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

}  // namespace platform
