// The floor: the scale's protocol with no logic at all, through the best I/O scheme this stack
// allows, so the benchmark can show how much of the component's time on the line is its own
// and how much the stack's. A non-overlapped handle, a blocking ReadFile of the count each step
// awaits (the acks, the record with its end byte), and a transfer's exchanges chained on one
// serial thread with no hop to the main thread: the main thread only starts the transfer and
// waits for the thread's end. Each exchange purges the port and switches parity the way the
// component must (mark for the address, space for the rest).
//
// A weight read's floor reads by the component's rules (a slice of ReadSlice ms, ended early a
// gap of ReadGap ms after a byte, slice after slice until the silence limit), so that what its
// row shows above the floor is the component's and not its time-outs'; a transfer's floor keeps
// the one read of the whole limit.
//
// Threading: a TFloorPort is used by one thread at a time; RunFloorTransfer hands it to a thread
// of its own for the transfer and waits for that thread. Errors: the constructor throws std::runtime_error when the port does
// not open or refuses its settings; a transfer answers false on a wrong byte or 800 ms of
// silence.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "LineRate.h"
#include "Owners.h"

namespace NBench {

// How the floor's reads wait: one read of the whole silence limit, or the component's slices.
enum class TFloorReads { WholeLimit, ComponentSlices };

class TFloorPort {
public:
    explicit TFloorPort(int comPort, TFloorReads reads = TFloorReads::WholeLimit);
    TFloorPort(const TFloorPort&) = delete;
    TFloorPort& operator=(const TFloorPort&) = delete;

    // Every exchange of the shape (goods 1..Count, the parts in the component's order: main
    // record, information lines, total), one after another. Answers false at the first that
    // fails and names it in `problem`.
    bool Transfer(std::uint8_t scale, const TShape& shape, std::string& problem);

    // With marks on, each exchange notes three times (NowUs): its start, the queues purged, the
    // address byte's write about to begin (see HostHop.h).
    bool MarksOn = false;
    std::vector<std::int64_t> Marks;

private:
    bool Exchange(std::uint8_t scale, std::uint8_t command, int goods, std::uint8_t sub, int length, bool write);
    bool Read(std::uint8_t* bytes, DWORD count);
    bool Write(const std::uint8_t* bytes, DWORD count);
    bool SetParity(BYTE parity);

    TFileHandle Handle;
    DCB Settings{};
    std::uint8_t Buffer[128] = {};
};

// Runs port.Transfer on a thread of its own and waits for that thread; answers its answer.
// atEnd runs on the calling thread once the transfer is over but while its thread still exists:
// Linux counts a thread's CPU only while it lives.
bool RunFloorTransfer(TFloorPort& port, std::uint8_t scale, const TShape& shape, std::string& problem,
                      const std::function<void()>& atEnd = {});

}  // namespace NBench
