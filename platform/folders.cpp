/*
 * Wraps the system's folder and path calls, and carries a file or folder from an old place to a
 * new one. Failures come back as no value, an empty string or false. carryForward ties the helpers
 * together: it checks the target, makes the new folder and copies under temporary names, so that
 * the final name appears only once the copy is complete.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

// No value means the folder could not be opened; an empty list means it holds nothing. Names come
// in the system's order, unsorted.
std::optional<std::vector<std::string>> listFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

std::optional<EntryInfo> entryInfo(const std::string& path) {
    struct stat st {};
    // stat follows links: a link to a folder counts as a folder, and a link that leads nowhere
    // gives no value.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    EntryInfo info;
    info.kind = S_ISDIR(st.st_mode)   ? EntryKind::folder
                : S_ISREG(st.st_mode) ? EntryKind::file
                                      : EntryKind::other;
    info.size = static_cast<int64_t>(st.st_size);
    info.modified = static_cast<int64_t>(st.st_mtime);
    // Only the owner's permission bit, which does not tell whether this process may write.
    info.ownerCanWrite = (st.st_mode & S_IWUSR) != 0;
    return info;
}

std::string pathIn(const std::string& folder, const std::string& name) {
    // An absolute name stands by itself and the folder is ignored.
    if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string withTrailingSlash(std::string folder) {
    // An empty folder stays empty, since a slash alone would turn it into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string resolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.empty() ? "." : path.c_str(), buffer)) return {};
    return buffer;
}

std::string workingFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b". The
    // last round finds no slash and takes the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also the answer when a plain file has the name, so the kind is checked at the end.
    const std::optional<EntryInfo> made = entryInfo(folder);
    return made && made->kind == EntryKind::folder;
}

namespace {

// One write may take only part of the bytes: if 4096 of 65536 went out, the next round sends the
// remaining 61440.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// `from` copied to `to` through a temporary name beside `to`, synced before it
// takes its name, so `to` is either missing or whole. The name is taken with
// link(), which never replaces a file that appeared there meanwhile; where
// the file system has no links, a rename made only while the name is free.
// The copy is the user's alone (mkstemp's 0600).
bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string name = to + ".novo-XXXXXX";
    // Fills in the X's of name itself, so the calls below use the name that was really created.
    const int out = ::mkstemp(name.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(out, buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The call stands before "&& ok" so that it runs even after a failure; in the other order the
    // close below could be skipped and the descriptor leak.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    // After link() the file has both names, and the unlink below removes only the temporary one;
    // after a failure it removes the copy.
    if (ok && ::link(name.c_str(), to.c_str()) != 0) {
        const bool noLinks = errno == EPERM || errno == EOPNOTSUPP;
        ok = noLinks && !entryInfo(to) && ::rename(name.c_str(), to.c_str()) == 0;
    }
    ::unlink(name.c_str());
    return ok;
}

}  // namespace

bool carryForward(const std::string& oldFolder, const std::string& newFolder,
                  const std::string& name) {
    const std::string target = pathIn(newFolder, name);
    // Whatever already has the name wins and is never overwritten, so calling this again does no
    // harm.
    if (entryInfo(target)) return true;
    const std::string source = pathIn(oldFolder, name);
    const std::optional<EntryInfo> old = entryInfo(source);
    // makeFolders comes last in the test, so no new folder is made when there is nothing to carry.
    if (!old || old->kind == EntryKind::other || !makeFolders(newFolder)) return false;
    if (old->kind == EntryKind::file) return copyFile(source, target);
    // A folder: its files first, in a folder of a temporary name, which takes
    // the folder's name once every file is in it.
    std::string staging = target + ".novo-XXXXXX";
    if (!::mkdtemp(staging.data())) return false;
    bool ok = true;
    const auto names = listFolder(source);
    if (!names) ok = false;
    for (const std::string& entry : names ? *names : std::vector<std::string>{}) {
        const std::optional<EntryInfo> info = entryInfo(pathIn(source, entry));
        // Only files directly in the folder are copied; subfolders and other kinds are passed over
        // without counting as a failure. After one failed copy the rest are skipped.
        if (!ok || !info || info->kind != EntryKind::file) continue;
        ok = copyFile(pathIn(source, entry), pathIn(staging, entry));
    }
    if (ok && ::rename(staging.c_str(), target.c_str()) == 0) return true;
    // rmdir removes only an empty folder, so the files already copied go first. The source is
    // never touched.
    for (const std::string& entry : listFolder(staging).value_or(std::vector<std::string>{}))
        ::unlink(pathIn(staging, entry).c_str());
    ::rmdir(staging.c_str());
    return false;
}

}  // namespace platform
