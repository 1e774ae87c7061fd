/*
 * Turns inotify events on the pty's slave into a count of the programs that hold it. Watch has to
 * name a slave first; Serve then drains the queued events and asks SlaveHolders afresh who has the
 * slave open, so the events trigger a count but are not added up themselves. The last set of two
 * or more programs is kept between calls, so an unchanged set is neither counted nor printed
 * again.
 */
#include "PortOpeners.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "SlaveOpeners.h"

namespace NVirtualScale {

namespace {

// A process that ended in the meantime has no comm file; the read then leaves the name empty and
// "?" stands in for it.
std::string ProgramOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "?" : name;
}

// Compares just the start of the name, so "wineserver64" matches too.
bool IsWineServer(long pid) { return ProgramOf(pid).rfind("wineserver", 0) == 0; }

std::string Described(const std::vector<long>& pids) {
    std::string text;
    for (long pid : pids)
        text += (text.empty() ? "" : " and ") + ProgramOf(pid) + " (pid " + std::to_string(pid) + ")";
    return text;
}

}  // namespace

TPortOpeners::TPortOpeners(std::string portName) : PortName(std::move(portName)) {
    Notify.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!Notify.Valid())
        std::fprintf(stderr, "virtual_scale: cannot watch who opens %s (inotify_init1: %s)\n", PortName.c_str(),
                     std::strerror(errno));
}

void TPortOpeners::Watch(const std::string& slavePath) {
    if (!Notify.Valid()) return;
    if (WatchId >= 0) ::inotify_rm_watch(Notify.Get(), WatchId);  // fails harmlessly for a vanished slave
    SlavePath = slavePath;
    // A new slave starts with no report behind it, so the same two programs on it are reported
    // again.
    Reported.clear();
    WatchId = ::inotify_add_watch(Notify.Get(), slavePath.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    if (WatchId < 0)
        std::fprintf(stderr, "virtual_scale: cannot watch who opens %s (%s: %s)\n", PortName.c_str(),
                     slavePath.c_str(), std::strerror(errno));
}

unsigned TPortOpeners::Serve(bool& closed) {
    closed = false;
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(Notify.Get(), buffer, sizeof buffer);
        // The descriptor is non-blocking: an empty queue gives -1 and ends the loop instead of
        // stalling the caller.
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) closed = true;
            // Events vary in size: each is followed by `len` bytes of name, which the step must
            // include.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    std::vector<long> programs, servers;
    for (long pid : SlaveHolders(SlavePath))
        (IsWineServer(pid) ? servers : programs).push_back(pid);
    if (programs.empty()) programs = servers;
    if (programs.size() >= 2 && programs != Reported) {
        ++SecondCount;
        std::fprintf(stderr,
                     "virtual_scale: %s is open in two programs at once: %s. Windows would refuse the second "
                     "(access denied); Wine lets both share the line's bytes, so both see errors that look like "
                     "a bad cable. Close one of them (or start the scale with --exclusive)\n",
                     PortName.c_str(), Described(programs).c_str());
    }
    // Falling below two programs clears the report, so a second opener that leaves and returns is
    // counted and printed again.
    Reported = programs.size() >= 2 ? programs : std::vector<long>{};
    return static_cast<unsigned>(programs.size());
}

}  // namespace NVirtualScale
