// A stand-in in front of the component's Shell_NotifyIconA: the benchmark patches the entry of
// Bilanco.dll's import table, so every icon call the component makes (from whichever thread)
// goes through it. It times each call, and can make each one take longer, as a slow or hung
// shell would, before it hands the call on to the real shell.
#pragma once
#include <windows.h>
#include <cstdint>

namespace NBench {

// Patches the import of the module (the loaded component). False when it imports no
// Shell_NotifyIconA or the entry could not be written.
bool InstallShellStandIn(HMODULE component);

// Every call from now on sleeps this long before the real shell is called (0: none).
void SetShellDelay(DWORD ms);

struct TShellCallStats {
    std::uint64_t Calls = 0;
    double TotalMs = 0;  // the calls' own time, the delay included
    double MaxMs = 0;
    double MeanMs() const { return Calls > 0 ? TotalMs / double(Calls) : 0; }
};

// The calls since the last reset; waits (at most timeoutMs) until the component's icon calls
// have been quiet for 100 ms first.
TShellCallStats TakeShellCalls(DWORD timeoutMs);
void ResetShellCalls();

}  // namespace NBench
