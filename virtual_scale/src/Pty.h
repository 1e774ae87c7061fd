// A pseudo-terminal whose slave plays the scale's serial port.
// Threading: owned and used by the scale's event loop thread.
#pragma once

#include <string>

#include "ScaleEngine.h"
#include "UniqueFd.h"

namespace NVirtualScale {

class TPty {
public:
    // Opens a new pty in raw mode, 9600 8N1, master non-blocking.
    // Throws std::system_error on failure.
    TPty();

    int MasterFd() const { return Master.Get(); }
    const std::string& SlavePath() const { return Path; }

    // The parity the host side has set now: the pty driver drops PARENB but keeps the slave's
    // CMSPAR and PARODD visible on the master.
    TParity HostParity() const;

private:
    TUniqueFd Master;
    // Kept open so the master never reads EOF/HUP while no host has the port open.
    TUniqueFd SlaveHold;
    std::string Path;
};

}  // namespace NVirtualScale
