// A stand-in in front of the component's Shell_NotifyIconA, for the benchmark and the tests:
// it patches the entry of the loaded Bilanco.dll's import table, so every icon call the
// component makes (from whichever thread) goes through it. It times each call and can make each
// one take longer, as a slow or hung shell would, before it hands the call on to the real shell.
// The component is not changed in any way: this is the machine's shell seen from the host.
#pragma once
#include <windows.h>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Patches the import of the module (the loaded component); once per module, later calls answer
// true at once. False when it imports no Shell_NotifyIconA or the entry could not be written.
bool InstallShellStandIn(HMODULE component);

// Every call from now on sleeps this long before the real shell is called (0: none).
void SetShellDelay(DWORD ms);

// One call as the shell got it: which icon (its window and identifier) and its tip.
struct TShellIconCall {
    DWORD Message = 0;
    HWND Window = nullptr;
    UINT Id = 0;
    std::string Tip;  // ANSI, up to its zero
    BOOL Answer = FALSE;
};

struct TShellCallStats {
    std::uint64_t Calls = 0;
    std::vector<DWORD> Messages;  // NIM_ADD, NIM_MODIFY, NIM_DELETE in the order the shell got them
    std::vector<TShellIconCall> IconCalls;  // the same calls, with the icon each was for
    double TotalMs = 0;           // the calls' own time, the delay included
    double MaxMs = 0;
    double MeanMs() const { return Calls > 0 ? TotalMs / double(Calls) : 0; }
};

// The calls since the last reset; waits (at most timeoutMs) until the component's icon calls
// have been quiet for 100 ms first.
TShellCallStats TakeShellCalls(DWORD timeoutMs);
void ResetShellCalls();

// The icons the component has asked the shell to show and not yet to delete, by every call since
// the stand-in was installed (resets do not forget them): (window, identifier).
std::set<std::pair<HWND, UINT>> ShownIcons();
