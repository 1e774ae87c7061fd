// Who holds the scale's port. Windows keeps a COM port to one program; Wine does not: a second
// CreateFile of the same COMn succeeds, the two programs share the line's bytes, and both see
// what looks like a bad cable. The scale watches the opens and closes of its pty's slave
// (inotify) and counts the programs that hold it: a second one is reported on stderr at once,
// naming both, and counted (control "get second-openers"). The runner can also refuse every
// further opener while one program holds the port (--exclusive).
// Threading: owned and served by the scale's event loop thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace NVirtualScale {

class TPortOpeners {
public:
    // portName: how the reports name the port ("COM3", or "the pty").
    explicit TPortOpeners(std::string portName);

    // Watches this slave from now on, no longer the one before.
    void Watch(const std::string& slavePath);
    int Fd() const { return Notify.Get(); }  // -1 when the system gave no watch

    // After Fd() became readable: takes the events and counts the programs that hold the slave
    // now (a Wine program's descriptors sit in its own process and in wineserver: the server
    // counts only when no program is seen). `closed`: whether a close was among the events.
    // Answers the number of programs.
    unsigned Serve(bool& closed);
    std::uint64_t SecondOpeners() const { return SecondCount; }

private:
    TUniqueFd Notify;
    int WatchId = -1;
    std::string PortName;
    std::string SlavePath;
    std::vector<long> Reported;  // the programs of the last report, so each pair is said once
    std::uint64_t SecondCount = 0;
};

}  // namespace NVirtualScale
