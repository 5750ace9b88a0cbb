// Where things are: the running program, the installation's data root and the
// user's settings folder. Paths are UTF-8 on disk.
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
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

}  // namespace platform
