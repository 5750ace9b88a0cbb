/*
 * Opens files for reading and turns away whatever is not a regular file. The stream and the
 * whole-file read both go through that one open.
 */
#include "platform/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int openDataFile(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits until someone opens it to write.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = why;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* openDataStream(const std::string& path) {
    const int fd = openDataFile(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    // A failed fdopen does not take over the descriptor, so it is closed here; otherwise closing
    // the stream closes it.
    if (!f) ::close(fd);
    return f;
}

// A file over the limit still returns true, so callers must look at tooBig as well. With limit
// 5000 and 6000 bytes, the first 4096 are kept and the next read sets tooBig.
bool readDataFile(const std::string& path, size_t limit, std::string& bytes, bool& tooBig) {
    tooBig = false;
    const int fd = openDataFile(path);
    if (fd < 0) return false;
    bytes.clear();
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        if (bytes.size() + size_t(n) > limit) {
            tooBig = true;
            break;
        }
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return !failed;
}

}  // namespace platform
