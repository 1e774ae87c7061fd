#include "Lanes.h"
#include <chrono>
#include <stdexcept>
#include <string>
#include "Host.h"

namespace {

// The lane whose fiber runs now; null on the main fiber.
void* Running = nullptr;
LPVOID MainOfRunning = nullptr;

// A lane's fiber wakes at least this often to look for its event, and at once when one came.
constexpr DWORD LaneSliceMs = 20;
// Fibers get the process's default stack reserve; their commit stays small.
constexpr SIZE_T LaneStackCommit = 64 * 1024;

std::runtime_error SystemFailure(const char* call) {
    return std::runtime_error(std::string(call) + " failed (error " + std::to_string(GetLastError()) + ")");
}

// The main thread as a fiber for the length of a Run (one Run at a time: a lane runs no lanes).
class TThreadFiber {
public:
    TThreadFiber() {
        Fiber = ConvertThreadToFiber(nullptr);
        if (!Fiber) throw SystemFailure("ConvertThreadToFiber");
    }
    ~TThreadFiber() {
        if (!ConvertFiberToThread()) {
            // Nothing to mend: the thread stays a fiber, which costs only its fiber record.
        }
    }
    TThreadFiber(const TThreadFiber&) = delete;
    TThreadFiber& operator=(const TThreadFiber&) = delete;
    LPVOID Get() const { return Fiber; }

private:
    LPVOID Fiber = nullptr;
};

}  // namespace

void TLanes::Add(std::function<void()> body) {
    auto lane = std::make_unique<TLane>();
    lane->Body = std::move(body);
    lane->Owner = this;
    Lanes.push_back(std::move(lane));
}

bool TLanes::Inside() { return Running != nullptr; }

void TLanes::GiveWay() {
    if (!Running) return;
    SwitchToFiber(MainOfRunning);
}

void WINAPI TLanes::LaneMain(LPVOID parameter) {
    TLane* lane = static_cast<TLane*>(parameter);
    try {
        lane->Body();
    } catch (...) {
        lane->Escaped = std::current_exception();
    }
    lane->Ended = true;
    // A fiber's routine must never return: that would end the thread.
    for (;;)
        SwitchToFiber(lane->Owner->MainFiber);
}

void TLanes::Run(const std::function<void()>& tick, unsigned tickMs) {
    TThreadFiber self;
    MainFiber = self.Get();
    for (const std::unique_ptr<TLane>& lane : Lanes) {
        lane->Fiber.Reset(CreateFiberEx(LaneStackCommit, 0, 0, &TLanes::LaneMain, lane.get()));
        if (!lane->Fiber) throw SystemFailure("CreateFiberEx");
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastTick = Clock::now();
    for (;;) {
        bool anyRunning = false;
        for (const std::unique_ptr<TLane>& lane : Lanes) {
            if (lane->Ended) continue;
            Running = lane.get();
            MainOfRunning = MainFiber;
            SwitchToFiber(lane->Fiber.Get());
            Running = nullptr;
            anyRunning = anyRunning || !lane->Ended;
        }
        if (tick && Clock::now() - lastTick >= std::chrono::milliseconds(tickMs)) {
            lastTick = Clock::now();
            tick();
        }
        if (!anyRunning) break;
        // Back to the lanes as soon as an event came (a goods transfer is an operation per entry:
        // each end waits for its lane's next start), else after a slice.
        const size_t seen = Host.Events().size();
        Host.WaitUntil([&] { return Host.Events().size() != seen; }, LaneSliceMs);
    }
    for (const std::unique_ptr<TLane>& lane : Lanes)
        if (lane->Escaped) std::rethrow_exception(lane->Escaped);
}
