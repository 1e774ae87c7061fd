#include "Publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "UniqueFd.h"

namespace NVirtualScale {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string TempName(const std::string& path) {
    return path + ".tmp" + std::to_string(::getpid());
}

std::string LinkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

void ReplaceLink(const std::string& link, const std::string& target) {
    const std::string temp = TempName(link);
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) ThrowErrno("symlink " + temp);
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        ThrowErrno("rename to " + link);
    }
}

}  // namespace

std::string ComLinkPath(const std::string& winePrefix, int comPort) {
    return winePrefix + "/dosdevices/com" + std::to_string(comPort);
}

std::string PointComLink(const std::string& winePrefix, int comPort, const std::string& target) {
    struct stat info{};
    if (::stat(winePrefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        errno = ENOENT;
        ThrowErrno("Wine prefix " + winePrefix);
    }
    const std::string dir = winePrefix + "/dosdevices";
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) ThrowErrno("mkdir " + dir);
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
    try {
        ReplaceLink(link, previous);
    } catch (const std::system_error&) {
        ::unlink(link.c_str());
    }
}

void WriteFileAtomically(const std::string& path, const std::string& line) {
    const std::string temp = TempName(path);
    {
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
