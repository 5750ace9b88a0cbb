// Opening a file that is only read: a FIFO, a device or a socket named where a
// data file is expected must never make the program wait for a writer, and a
// folder is no data file either. Every open is close-on-exec, so no started
// program inherits it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// A descriptor open for reading a regular file, blocking again once the kind
// was checked; -1 with errno set otherwise (ENOENT when it is missing, EISDIR
// for a folder, EINVAL for any other kind that is not a regular file).
int openDataFile(const std::string& path);
// The same as a stream opened "rb"; nullptr with errno set.
std::FILE* openDataStream(const std::string& path);
// Reads at most limit bytes of a regular file into bytes (tooBig when it holds
// more); false when it cannot be opened or read.
bool readDataFile(const std::string& path, size_t limit, std::string& bytes, bool& tooBig);

}  // namespace platform
