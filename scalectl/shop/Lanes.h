// Lanes: several sequences of scale work at once in the one scalectl process, one lane per port.
// The host and every component are used from the main thread only, so the lanes do not get
// threads of their own: each lane is a fiber of the main thread. A lane runs its scale's work
// as the single-scale commands do it, straight through, and where it waits for an end event it
// gives the thread back (GiveWay); the main fiber then pumps the host's messages and resumes the
// lanes in turn. The components' exchange threads run their lines meanwhile, so k ports take
// the time of the slowest one.
//
// Threading: the main thread only. Fibers switch only at GiveWay, between calls into the host,
// never inside one. A lane's body must not let an exception out; one that does is kept and
// rethrown by Run after every lane has ended.
#pragma once
#include <windows.h>
#include <exception>
#include <functional>
#include <memory>
#include <vector>
#include "Owners.h"

class THost;

class TLanes {
public:
    explicit TLanes(THost& host) : Host(host) {}
    ~TLanes() = default;  // the fibers go with their lanes (Run has ended every lane)
    TLanes(const TLanes&) = delete;
    TLanes& operator=(const TLanes&) = delete;

    // A lane to run; it starts at Run.
    void Add(std::function<void()> body);
    // Runs every lane to its end, pumping the host's messages while they wait; `tick` runs on
    // the main fiber about every tickMs and must not throw. Throws std::runtime_error when the system gives no
    // fiber, and the first exception a lane let out.
    void Run(const std::function<void()>& tick, unsigned tickMs);

    // Inside a lane's body (on a fiber of a running TLanes).
    static bool Inside();
    // Inside a lane: lets the other lanes and the message loop run, and comes back within about
    // a pump slice. Outside a lane: does nothing.
    static void GiveWay();

private:
    static void DeleteFiberHandle(LPVOID fiber) { DeleteFiber(fiber); }
    using TFiber = THandleOwner<LPVOID, DeleteFiberHandle>;
    struct TLane {
        std::function<void()> Body;
        TFiber Fiber;
        bool Ended = false;
        std::exception_ptr Escaped;
        TLanes* Owner = nullptr;
    };
    static void WINAPI LaneMain(LPVOID lane);

    THost& Host;
    std::vector<std::unique_ptr<TLane>> Lanes;
    LPVOID MainFiber = nullptr;
};
