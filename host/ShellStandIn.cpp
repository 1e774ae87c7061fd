/*
 * Redirects a module's imported icon function to StandIn, which delays, times and records each
 * call around the real one. Calls may come from several threads, so the records sit behind
 * StatsLock while the delay and the progress marks are atomics. InstallShellStandIn must come
 * before the functions that read or reset the records, because it creates that lock.
 */
#include "ShellStandIn.h"
#include <shellapi.h>
#include <atomic>
#include <cstring>

namespace {

std::int64_t NowUs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // Multiplying before dividing keeps the fraction of a second: 25,000,000 ticks at 10,000,000
    // per second give 2,500,000 microseconds.
    return now.QuadPart * 1000000 / frequency.QuadPart;
}

using TNotify = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA);
TNotify RealNotify = nullptr;
std::atomic<DWORD> DelayMs{0};
std::atomic<int> UnderWay{0};
std::atomic<DWORD> LastEndTick{0};
CRITICAL_SECTION StatsLock;
TShellCallStats Stats;
std::set<std::pair<HWND, UINT>> Shown;

BOOL WINAPI StandIn(DWORD message, PNOTIFYICONDATAA data) {
    ++UnderWay;
    const std::int64_t start = NowUs();
    if (const DWORD delay = DelayMs.load()) Sleep(delay);
    const BOOL result = RealNotify(message, data);
    const double ms = double(NowUs() - start) / 1000;
    // Taken after the sleep and the shell call, so a slow call does not block other threads or
    // readers of the records.
    EnterCriticalSection(&StatsLock);
    ++Stats.Calls;
    // Caps the detailed lists on a long run; the count, the times and Shown go on being updated.
    if (Stats.Messages.size() < 100000) {
        Stats.Messages.push_back(message);
        TShellIconCall call;
        call.Message = message;
        call.Window = data->hWnd;
        call.Id = data->uID;
        call.Tip.assign(data->szTip, strnlen(data->szTip, 64));  // the first layout's 64-byte tip
        call.Answer = result;
        Stats.IconCalls.push_back(call);
    }
    if (message == NIM_ADD) Shown.insert({data->hWnd, data->uID});
    if (message == NIM_DELETE) Shown.erase({data->hWnd, data->uID});
    Stats.TotalMs += ms;
    if (ms > Stats.MaxMs) Stats.MaxMs = ms;
    LeaveCriticalSection(&StatsLock);
    // Set before UnderWay drops. In the other order TakeShellCalls could see nothing under way
    // beside an old end time and return too early.
    LastEndTick = GetTickCount();
    --UnderWay;
    return result;
}

}  // namespace

bool InstallShellStandIn(HMODULE component) {
    static HMODULE installedIn = nullptr;
    // Needed for a repeat call: the entry already points to StandIn, so the search below would
    // find no match and answer false.
    if (component && component == installedIn) return true;
    HMODULE shell = GetModuleHandleA("shell32.dll");
    if (!shell) shell = LoadLibraryA("shell32.dll");
    RealNotify = reinterpret_cast<TNotify>(reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconA")));
    if (!component || !RealNotify) return false;
    // The static initialiser runs once, so installing into a second module does not initialise a
    // lock that may be in use.
    static const bool lockMade = (InitializeCriticalSection(&StatsLock), true);
    (void)lockMade;
    auto* base = reinterpret_cast<BYTE*>(component);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool patched = false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); thunk->u1.Function != 0;
             ++thunk) {
            // The loader has already put real addresses into this table, so the entry is found by
            // address, not by name.
            if (reinterpret_cast<void*>(thunk->u1.Function) != reinterpret_cast<void*>(RealNotify)) continue;
            DWORD old = 0;
            // The import table's page may be read-only; it is made writable for this one store and
            // then gets its old protection back.
            if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old)) continue;
            thunk->u1.Function = reinterpret_cast<decltype(thunk->u1.Function)>(reinterpret_cast<void*>(StandIn));
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
            patched = true;
        }
    }
    if (patched) installedIn = component;
    return patched;
}

void SetShellDelay(DWORD ms) { DelayMs = ms; }

TShellCallStats TakeShellCalls(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    // The icon's thread takes its next request the moment a call returns: quiet for 100 ms
    // with nothing under way, it has nothing left.
    while ((UnderWay.load() > 0 || GetTickCount() - LastEndTick.load() < 100) && GetTickCount() - start < timeoutMs)
        Sleep(5);
    EnterCriticalSection(&StatsLock);
    const TShellCallStats taken = Stats;
    LeaveCriticalSection(&StatsLock);
    return taken;
}

void ResetShellCalls() {
    EnterCriticalSection(&StatsLock);
    Stats = TShellCallStats();
    LeaveCriticalSection(&StatsLock);
}

std::set<std::pair<HWND, UINT>> ShownIcons() {
    EnterCriticalSection(&StatsLock);
    const std::set<std::pair<HWND, UINT>> shown = Shown;
    LeaveCriticalSection(&StatsLock);
    return shown;
}
