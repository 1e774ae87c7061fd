// The exit codes of scalectl: each failure a technician (or a script around the tool) must tell
// apart gets a number of its own. The help text and README.md list the same numbers.
#pragma once
#include <stdexcept>
#include <string>

enum class TExitCode : int {
    Ok = 0,
    Unexpected = 1,   // a failure of the tool itself
    Usage = 2,        // bad command line, or a request that cannot be carried out as asked
    Component = 3,    // the component could not be loaded, registered or created
    PortNotOpen = 4,  // the serial port could not be opened
    ScaleFailed = 5,  // no answer from the scale, or the operation ended with "-1"
    BadCsv = 6,       // the goods file has bad rows: nothing was sent
    FileIo = 7,       // a file could not be read or written
    // Plain causes of 4 and 5, each with a number of its own:
    PortBusy = 8,       // the port is there, but another program holds it
    WrongBytes = 9,     // the scale (or something on the line) answered a wrong byte
    RecordCut = 10,     // the scale stopped in the middle of a record
    PortVanished = 11,  // the port vanished or failed during the operation (adapter pulled)
    // Several scales (--to, --shop): at least one of them failed; the summary says which and why.
    SomeScalesFailed = 12,
    // Ctrl-C, Ctrl-Break or the console closed: the tool stopped between two operations (a goods
    // transfer between two entries); what was done and the command that finishes it are said.
    Interrupted = 13,
};

inline int ExitValue(TExitCode code) { return static_cast<int>(code); }

// A failure for the technician: its exit code and the message that says what to check.
class EScaleCtl : public std::runtime_error {
public:
    EScaleCtl(TExitCode code, const std::string& message) : std::runtime_error(message), Code(code) {}
    TExitCode Code;
};
