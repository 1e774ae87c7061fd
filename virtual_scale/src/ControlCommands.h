// The control language: parses one request line, acts on the scale, returns one response line
// ("OK ..." or "ERR reason"). The README lists every command.
// Threading: called only on the scale's event loop thread, between pty events, so an exchange
// never sees a half-applied command.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Adapter.h"
#include "Recorder.h"
#include "ScaleLine.h"

namespace NVirtualScale {

// What the commands act on beyond the line's scales and the recorder: the pty and the timing.
class TControlTarget {
public:
    virtual ~TControlTarget() = default;
    virtual TScaleLine& Line() = 0;
    virtual TRecorder& Recorder() = 0;
    virtual bool Instant() const = 0;
    virtual void SetInstant(bool instant) = 0;
    // What carries the ninth bit (Adapter.h); reset gives back the command line's.
    virtual TAdapter Adapter() const = 0;
    virtual void SetAdapter(TAdapter adapter) = 0;
    virtual std::string PtyPath() const = 0;  // "" while unplugged
    // How often a second program opened the port while one held it (see PortOpeners.h).
    virtual std::uint64_t SecondOpeners() const { return 0; }
    virtual void Unplug(std::optional<std::uint32_t> replugAfterMs) = 0;
    virtual std::string Replug() = 0;  // new slave path; throws std::exception on failure
    // The port as one that another program holds: opening it is refused. Throws
    // std::exception where the target cannot do it.
    virtual void SetHeld(bool) { throw std::runtime_error("hold is not available here"); }
    virtual void ResetAll() = 0;
    virtual void Quit() = 0;
};

class TControlCommands {
public:
    explicit TControlCommands(TControlTarget& target) : Target(target) {}

    // Never throws: failures come back as "ERR ...".
    std::string Handle(const std::string& line);

private:
    TControlTarget& Target;
};

}  // namespace NVirtualScale
