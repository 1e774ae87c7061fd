// A pseudo-terminal whose slave plays the scale's serial port.
// Threading: owned and used by the scale's event loop thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "Adapter.h"
#include "UniqueFd.h"

namespace NVirtualScale {

class TPty {
public:
    // Opens a new pty in raw mode, 9600 8N1, master non-blocking.
    // Throws std::system_error on failure.
    TPty();
    ~TPty();
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    int MasterFd() const { return Master.Get(); }
    const std::string& SlavePath() const { return Path; }

    // The parity the host side has set now: the pty driver drops PARENB but keeps the slave's
    // CMSPAR and PARODD visible on the master (so even parity and none both read as Even).
    THostParity HostParity() const;

    // Bytes written by the scale that the host has not read yet.
    int BytesWaitingForHost() const;

private:
    TUniqueFd Master;
    // Kept open so the master never reads EOF/HUP while no host has the port open.
    TUniqueFd SlaveHold;
    std::string Path;
    // A helper process whose own session has the slave as controlling terminal: otherwise a
    // session leader that opens the port without O_NOCTTY (wineserver does) adopts it and
    // gets SIGHUP whenever the master closes.
    pid_t GuardPid = -1;
    TUniqueFd GuardPipe;  // the helper exits when this closes
};

}  // namespace NVirtualScale
