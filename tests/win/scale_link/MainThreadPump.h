// The test's main thread as the host's: a top-level window that drains the main-thread call
// queue on WM_NULL, made the application window, and a message pump to wait with.
#pragma once
#include <windows.h>
#include <functional>

namespace MainThreadPump {

// Creates the window on first use (on the calling thread, which must be the main thread).
void Ensure();

// Pumps messages until done() is true or timeoutMs passes; answers done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Pumps messages for ms.
void PumpFor(DWORD ms);

}  // namespace MainThreadPump
