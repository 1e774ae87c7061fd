// The exit codes of scalectl: each failure a technician (or a script around the tool) must tell
// apart gets a number of its own. The help text and README.md list the same numbers.
#pragma once

enum class TExitCode : int {
    Ok = 0,
    Unexpected = 1,    // a failure of the tool itself
    Usage = 2,         // bad command line, or a request that cannot be carried out as asked
    Component = 3,     // the component could not be loaded, registered or created
    PortNotOpen = 4,   // the serial port could not be opened
    ScaleFailed = 5,   // no answer from the scale, or the operation ended with "-1"
    BadCsv = 6,        // the goods file has bad rows: nothing was sent
    FileIo = 7,        // a file could not be read or written
};

inline int ExitValue(TExitCode code) { return static_cast<int>(code); }
