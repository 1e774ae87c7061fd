#include "Publish.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "UniqueFd.h"

namespace NVirtualScale {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// The temp name lies in the same directory as the target, since rename cannot cross file systems;
// the pid keeps two processes from sharing one.
std::string TempName(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

// Gives "" for a missing path and also for one that is not a symlink. readlink adds no terminator,
// so the length it returns sets the string's end.
std::string LinkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// symlink refuses an existing name, so a leftover temp link is removed first and the new one is
// then renamed over the old in one step.
void ReplaceLink(const std::string& link, const std::string& target) {
    const std::string temp = TempName(link);
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) ThrowErrno("symlink " + temp);
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        // The unlink may change errno, and the exception must carry the reason the rename failed.
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        ThrowErrno("rename to " + link);
    }
}

// The prefix's folder of device links, made when the prefix has none yet; throws when the
// prefix itself is not a folder.
std::string DosDevices(const std::string& winePrefix) {
    struct stat info {};
    if (::stat(winePrefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        errno = ENOENT;
        ThrowErrno("Wine prefix " + winePrefix);
    }
    const std::string dir = winePrefix + "/dosdevices";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) ThrowErrno("mkdir " + dir);
    return dir;
}

}  // namespace

TComPortClaim::TComPortClaim(const std::string& winePrefix, int comPort) {
    const std::string dir = DosDevices(winePrefix);
    const std::string path = dir + "/.com" + std::to_string(comPort) + ".virtual_scale";
    Lock.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!Lock.Valid()) ThrowErrno("open " + path);
    // A scale that is just ending (stopped by a signal, or killed by a client that gave up
    // waiting for it to quit) holds the lock until the kernel has closed its files: give it up to
    // two seconds before calling the port taken.
    bool claimed = ::flock(Lock.Get(), LOCK_EX | LOCK_NB) == 0;
    for (int tries = 0; !claimed && errno == EWOULDBLOCK && tries < 40; ++tries) {
        ::usleep(50000);
        claimed = ::flock(Lock.Get(), LOCK_EX | LOCK_NB) == 0;
    }
    if (!claimed) {
        if (errno != EWOULDBLOCK) ThrowErrno("flock " + path);
        char holder[32] = {};
        const ssize_t got = ::pread(Lock.Get(), holder, sizeof holder - 1, 0);
        std::string pid = got > 0 ? std::string(holder, static_cast<std::size_t>(got)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
            pid.pop_back();
        throw std::runtime_error("COM" + std::to_string(comPort) + " of the Wine prefix " + winePrefix +
                                 " is served by another virtual_scale" + (pid.empty() ? "" : " (pid " + pid + ")") +
                                 "; stop that one first (Ctrl-C or its quit command), or use another --com");
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The pid serves only the message above: the lock holds whether or not it is written.
    if (::ftruncate(Lock.Get(), 0) == 0) {
        const ssize_t written = ::pwrite(Lock.Get(), pid.data(), pid.size(), 0);
        (void)written;
    }
}

std::string ComLinkPath(const std::string& winePrefix, int comPort) {
    return winePrefix + "/dosdevices/com" + std::to_string(comPort);
}

std::string PointComLink(const std::string& winePrefix, int comPort, const std::string& target) {
    DosDevices(winePrefix);  // the link's folder
    const std::string link = ComLinkPath(winePrefix, comPort);
    const std::string previous = LinkTarget(link);
    ReplaceLink(link, target);
    return previous;
}

void RestoreComLink(const std::string& link, const std::string& ours, const std::string& previous) {
    if (LinkTarget(link) != ours) return;
    if (previous.empty()) {
        ::unlink(link.c_str());
        return;
    }
    // If the former link cannot be made again, ours is removed rather than left pointing at this
    // scale's pty.
    try {
        ReplaceLink(link, previous);
    } catch (const std::system_error&) {
        ::unlink(link.c_str());
    }
}

void WriteFileAtomically(const std::string& path, const std::string& line) {
    const std::string temp = TempName(path);
    {
        // The inner block closes the file before the rename gives it its final name.
        TUniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!file.Valid()) ThrowErrno("open " + temp);
        const std::string text = line + "\n";
        if (::write(file.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ThrowErrno("write " + temp);
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("rename to " + path);
}

}  // namespace NVirtualScale
