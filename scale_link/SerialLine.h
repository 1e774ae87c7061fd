// A serial line to the scale as the exchange needs it, whatever carries it: a Win32 COM port, a
// POSIX tty (termios), or a port on a network serial server (RFC 2217 over TCP). Pure interface:
// no system header. Opening is the maker's job (each kind of line names its device its own way);
// an object of this interface is an open line, and it lets go of the device when destroyed.
//
// Threading contract: one thread uses a line at a time (the exchange thread once it runs).
// No call blocks longer than its own time-out says; a device that has vanished answers every
// call at once with a failure, never by hanging.
#pragma once
#include <cstdint>

// The parity of the bytes that follow; the numbers are Win32's (NOPARITY .. SPACEPARITY), so a
// COM port's driver takes them as they are.
enum class TSerialParity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

// Line errors a line reports, or-ed; the numbers are Win32's CE_ flags (and the diagnostics').
enum TSerialLineError : uint32_t {
    sleQueueFull = 0x0001,  // the input queue overflowed
    sleOverrun = 0x0002,    // a byte was lost before the driver took it
    sleParity = 0x0004,
    sleFraming = 0x0008,
};

// What a call did: Ok, or why not: the system's error number (GetLastError on Windows, errno on
// POSIX, a network line's own for a refused request) kept for diagnostics.
struct TLineResult {
    bool Ok = true;
    uint32_t SystemError = 0;
    static TLineResult Success() { return {}; }
    static TLineResult Failure(uint32_t error) { return {false, error == 0 ? 1u : error}; }
    explicit operator bool() const { return Ok; }
};

class ISerialLine {
public:
    virtual ~ISerialLine() = default;

    // 9600 baud, 8 data bits, 1 stop bit, no flow control, DTR and RTS on, no parity.
    virtual TLineResult SetLineState() = 0;
    // The parity of every byte written from now on; a line that cannot make it refuses.
    virtual TLineResult SetParity(TSerialParity parity) = 0;
    // Blocks until the driver (or the server) has taken all count bytes, or fails; a write
    // never outlasts 4 ms per byte and 250 ms more.
    virtual TLineResult Write(const uint8_t* bytes, uint32_t count) = 0;
    // Blocks until `wanted` bytes have come, or sliceMs have passed, or gapMs have passed after
    // the last byte that came; got: how many came (never more than wanted).
    virtual TLineResult Read(uint8_t* buffer, uint32_t wanted, uint32_t sliceMs, uint32_t gapMs,
                             uint32_t& got) = 0;
    // How many bytes wait to be read, and the line errors since the last query (cleared by it).
    // A failure means the device has stopped answering.
    virtual TLineResult Query(uint32_t& queued, uint32_t& lineErrors) = 0;
    // Drops what waits to be read (input) and what waits to be sent (output).
    virtual TLineResult Purge(bool input, bool output) = 0;
    // Lets go of the device now, before the line goes (a script that reconnects from inside an
    // event finds it free); every call fails from then on. The destructor does it too.
    virtual void Close() {}
};
