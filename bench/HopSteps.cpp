#include "HopSteps.h"
#include <windows.h>
#include <atomic>
#include <string>
#include "Meters.h"
#include "Owners.h"

namespace NBench {

namespace {

constexpr UINT WM_STEP = WM_APP + 12;
std::atomic<std::int64_t> PostedUs{0};
// Points at the caller's local samples while a measurement runs and is null otherwise. Only the
// window's own thread touches it, so unlike PostedUs it needs no atomic.
std::vector<std::int64_t>* HandOver = nullptr;

LRESULT CALLBACK StepWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STEP) {
        if (HandOver) HandOver->push_back(NowUs() - PostedUs.load());
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The main thread's side as the host stand-in runs it: a message loop that sleeps in
// MsgWaitForMultipleObjectsEx between messages.
void PumpUntil(HWND, std::size_t count) {
    // Gives up after ten seconds, so a lost message cannot hang the run; the caller then gets
    // fewer samples than rounds. The unsigned subtraction stays right when the tick count wraps.
    const DWORD start = GetTickCount();
    while (HandOver->size() < count && GetTickCount() - start < 10000) {
        MSG msg;
        // Dispatching is what makes HandOver grow, through StepWindowProc, so the count is checked
        // again before sleeping.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (HandOver->size() >= count) break;
        // MWMO_INPUTAVAILABLE returns at once for input already in the queue, even if an earlier
        // call has seen it. The 50 ms limit lets the loop look at its deadline when nothing
        // arrives.
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

struct TPoster {
    HWND Window;
    int Rounds;
};

DWORD WINAPI PostRounds(void* p) {
    const TPoster& poster = *static_cast<TPoster*>(p);
    for (int i = 0; i < poster.Rounds; ++i) {
        Sleep(2);  // let the main thread fall asleep first, as between two exchanges
        // Stored before the post, since the window procedure may run before PostMessageA returns.
        PostedUs = NowUs();
        PostMessageA(poster.Window, WM_STEP, 0, 0);
    }
    return 0;
}

std::vector<std::int64_t> TimeHandOverToMainThread(int rounds) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = StepWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "BilancoBenchHopSteps";
    RegisterClassA(&windowClass);
    // Posted messages go to the thread that created the window, so creation and PumpUntil must
    // stay on the same thread.
    const TWindowHandle owned(CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              windowClass.hInstance, nullptr));
    const HWND window = owned.Get();
    std::vector<std::int64_t> samples;
    if (!window) return samples;
    HandOver = &samples;
    TPoster poster{window, rounds};
    TUniqueHandle thread(CreateThread(nullptr, 0, PostRounds, &poster, 0, nullptr));
    PumpUntil(window, std::size_t(rounds));
    // The thread reads poster from this stack frame, so it must have ended before the function
    // returns.
    WaitForSingleObject(thread.Get(), INFINITE);
    HandOver = nullptr;
    return samples;
}

struct TWaker {
    HANDLE Signal;
    HANDLE Ready;
    std::vector<std::int64_t>* Samples;
    int Rounds;
    std::atomic<std::int64_t>* SetUs;
};

DWORD WINAPI WaitRounds(void* p) {
    TWaker& waker = *static_cast<TWaker*>(p);
    for (int i = 0; i < waker.Rounds; ++i) {
        // Tells the caller that the previous sample is stored and the next wait is about to start.
        SetEvent(waker.Ready);
        WaitForSingleObject(waker.Signal, INFINITE);
        waker.Samples->push_back(NowUs() - waker.SetUs->load());
    }
    return 0;
}

// A thread blocked on an event, as the exchange thread waits for its handler to return: from
// SetEvent to the thread running again.
std::vector<std::int64_t> TimeThreadWake(int rounds) {
    std::vector<std::int64_t> samples;
    std::atomic<std::int64_t> setUs{0};
    // Both events reset themselves, so one SetEvent releases one wait. A signal set before the
    // thread reaches its wait stays set and is not lost.
    TUniqueHandle signal(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    TUniqueHandle ready(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    TWaker waker{signal.Get(), ready.Get(), &samples, rounds, &setUs};
    TUniqueHandle thread(CreateThread(nullptr, 0, WaitRounds, &waker, 0, nullptr));
    for (int i = 0; i < rounds; ++i) {
        WaitForSingleObject(ready.Get(), INFINITE);
        Sleep(2);  // the thread is asleep in its wait by now
        setUs = NowUs();
        SetEvent(signal.Get());
    }
    // The thread writes samples and uses locals of this frame; joining it makes the vector
    // complete and safe to return.
    WaitForSingleObject(thread.Get(), INFINITE);
    return samples;
}

// Each sample includes the cost of reading the clock. An empty step therefore measures that cost
// alone, which is what the rows show for a call that is no longer made.
template <class F>
std::vector<std::int64_t> Time(int rounds, F step) {
    std::vector<std::int64_t> samples;
    samples.reserve(std::size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        const std::int64_t start = NowUs();
        step();
        samples.push_back(NowUs() - start);
    }
    return samples;
}

// The steps as they are timed, in the order of the hop.
struct TStepList {
    std::vector<THopStep> Steps;
    void Add(const char* name, std::vector<std::int64_t> then, std::vector<std::int64_t> now, int callsThen,
             int callsNow) {
        Steps.push_back({name, Summarise(std::move(then)), Summarise(std::move(now)), callsThen, callsNow});
    }
    void Same(const char* name, std::vector<std::int64_t> samples) {
        const TSummary s = Summarise(std::move(samples));
        Steps.push_back({name, s, s, 1, 1});
    }
};

// The exchange thread's start signal, before (events) and now (a flag).
struct TStartSignal {
    TUniqueHandle Start{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    TUniqueHandle Stop{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> Signalled{false};
    std::atomic<bool> Sleeping{false};
};

// The port opened and set as the component sets it; its settings in `dcb`.
TFileHandle OpenAsTheComponent(int comPort, DCB& dcb) {
    const std::string path = "\\\\.\\COM" + std::to_string(comPort);
    TFileHandle device(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr));
    if (!device) return device;
    const HANDLE h = device.Get();
    dcb = DCB{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(h, &dcb);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = SPACEPARITY;
    dcb.StopBits = ONESTOPBIT;
    *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(&dcb) + 8) = 0x1011;  // the component's flags word
    SetupComm(h, 8192, 8192);
    SetCommState(h, &dcb);
    SetCommMask(h, EV_RXCHAR);
    return device;
}

// The queue check, the queue's signal, the hand-over to the main thread and the start check.
void TimeHandOverSteps(TStepList& list, HANDLE h, int rounds, TStartSignal& start) {
    list.Add("queue check after the end byte (ClearCommError; now after the next address byte)",
             Time(rounds,
                  [&] {
                      DWORD errors = 0;
                      COMSTAT status{};
                      ClearCommError(h, &errors, &status);
                  }),
             Time(rounds, [] {}), 1, 0);
    TUniqueHandle queueSignal(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    list.Add("queue signal for a main thread waiting on it (SetEvent; now after the post)",
             Time(rounds, [&] { SetEvent(queueSignal.Get()); }), Time(rounds, [] {}), 1, 0);
    list.Add("hand-over to the main thread (PostMessage to a sleeping loop; now none in a chain)",
             TimeHandOverToMainThread(rounds), Time(rounds, [] {}), 1, 0);
    list.Add("start check: is a start signalled but not taken? (WaitForSingleObject 0; now a flag)",
             Time(rounds, [&] { WaitForSingleObject(start.Start.Get(), 0); }),
             Time(rounds, [&] { (void)start.Signalled.load(); }), 1, 0);
}

// The purge of the queues and the address byte's mark parity.
void TimeLineSettingSteps(TStepList& list, HANDLE h, int rounds, const DCB& dcb) {
    list.Add("purge of both queues (PurgeComm)",
             Time(rounds,
                  [&] {
                      PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR);
                      PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR);
                  }),
             Time(rounds, [&] { PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR); }), 2, 1);
    DCB kept = dcb;
    bool mark = false;
    list.Add("mark parity (GetCommState and SetCommState; now SetCommState of the kept settings)",
             Time(rounds,
                  [&] {
                      DCB current{};
                      current.DCBlength = sizeof current;
                      GetCommState(h, &current);
                      current.Parity = (mark = !mark) ? MARKPARITY : SPACEPARITY;
                      SetCommState(h, &current);
                  }),
             Time(rounds,
                  [&] {
                      kept.Parity = (mark = !mark) ? MARKPARITY : SPACEPARITY;
                      SetCommState(h, &kept);
                  }),
             2, 1);
    kept.Parity = SPACEPARITY;
    SetCommState(h, &kept);
}

// The start signal, the hand-back to the exchange thread and the address byte's write.
void TimeWakeAndWriteSteps(TStepList& list, HANDLE h, int rounds, TStartSignal& start) {
    HANDLE startWait[2] = {start.Stop.Get(), start.Start.Get()};
    list.Add("start signal (SetEvent and the thread's wait; now a flag it finds after the handler)",
             Time(rounds,
                  [&] {
                      SetEvent(start.Start.Get());
                      WaitForMultipleObjects(2, startWait, FALSE, INFINITE);  // the reset came after the address
                  }),
             Time(rounds,
                  [&] {
                      start.Signalled = true;
                      if (start.Sleeping) SetEvent(start.Start.Get());
                      if (start.Signalled) start.Signalled = false;
                  }),
             2, 0);
    ResetEvent(start.Start.Get());
    list.Add("hand-back to the exchange thread (SetEvent to its wait; now none in a chain)", TimeThreadWake(rounds),
             Time(rounds, [] {}), 1, 0);
    TUniqueHandle writeEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    const BYTE address = 0xFE;  // no scale answers to it; purged below
    // An echo on a pty answers a byte from WriteFile as soon as one from TransmitCommChar: the byte
    // leaves at the start of the write, and the rest of it is Wine's completion of the call.
    list.Same("address byte handed to the line (timed as TransmitCommChar, which does only that)",
              Time(rounds, [&] { TransmitCommChar(h, char(address)); }));
    list.Same("address byte's whole WriteFile and GetOverlappedResult (not summed: byte left first)",
              Time(rounds, [&] {
                  OVERLAPPED overlapped{};
                  overlapped.hEvent = writeEvent.Get();
                  DWORD put = 0;
                  if (!WriteFile(h, &address, 1, &put, &overlapped) && GetLastError() == ERROR_IO_PENDING)
                      GetOverlappedResult(h, &overlapped, &put, TRUE);
              }));
    list.Steps.back().OnPath = false;
    PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
}

}  // namespace

std::vector<THopStep> MeasureHopSteps(int comPort, int rounds) {
    DCB dcb{};
    TFileHandle device = OpenAsTheComponent(comPort, dcb);
    if (!device) return {};
    TStepList list;
    TStartSignal start;
    TimeHandOverSteps(list, device.Get(), rounds, start);
    TimeLineSettingSteps(list, device.Get(), rounds, dcb);
    TimeWakeAndWriteSteps(list, device.Get(), rounds, start);
    return list.Steps;
}

}  // namespace NBench
